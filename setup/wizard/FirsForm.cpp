#include "wizard/FirsForm.h"

#include "engine/FinishActions.h"
#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kWelcome;

// Places, in design pixels; the part left of x 168 belongs to the page picture.
constexpr ui::TBounds kLabel6{168, 16, 330, 40};
constexpr ui::TBounds kLabel2{168, 64, 330, 48};
constexpr ui::TBounds kLabel3{168, 120, 330, 92};
constexpr ui::TBounds kLabel4{168, 220, 320, 28};
constexpr int kLabel5Left = 168;
constexpr int kLabel5Top = 252;

constexpr COLORREF kLinkBlue = 0xFF0000;   // BGR: blue
constexpr COLORREF kLinkBrown = 0x004080;  // BGR: red 128, green 64, blue 0

}  // namespace

TfrmFirst::TfrmFirst()
    : Label6(*this, kLabel6, "欢迎使用“%s”安装向导"),
      Label2(*this, kLabel2, "欢迎使用“%s”，这个向导将指引您完成对“%s”的安装进程。"),
      Label3(*this, kLabel3,
             "在开始安装之前，建议先关闭其它应用程序，这将使安装向导能顺利安装所有文件。\r\r"
             "点击[下一步(&N)>]将继续。"),
      Label4(*this, kLabel4, "公司名称"),
      Label5(*this, kLabel5Left, kLabel5Top, "网址链接") {
  Label6.Hint = "001";
  Label2.Hint = "002";
  Label3.Hint = "003";
  Label6.SetFont(ui::TFontSpec{"宋体", -16, true});
  for (ui::TLabel* label : {&Label6, &Label2, &Label3, &Label4, &Label5}) label->SetTransparent(true);
  for (ui::TLabel* label : {&Label6, &Label2, &Label3, &Label4}) label->SetWordWrap(true);
  Label5.SetFont(ui::TFontSpec{"宋体", -12, false, true});
  Label5.SetFontColor(kLinkBlue);
  Label5.HandCursor = true;
  Label5.OnClick = [this] { Label5Click(); };
  Label5.OnMouseEnter = [this] { Label5MouseEnter(); };
  Label5.OnMouseLeave = [this] { Label5MouseLeave(); };
}

void TfrmFirst::InitPage() {
  Label4.SetCaption(PageEngine().Settings().GetValue(kSection, "公司名称"));
  Label5.SetCaption(PageEngine().Settings().GetValue(kSection, "网址链接"));
  LoadPagePicture(kSection);
  TfrmBasePage::InitPage();
}

void TfrmFirst::Label5Click() {
  if (!Label5.Caption().empty()) OpenWebPage(Label5.Caption());
}

void TfrmFirst::Label5MouseEnter() { Label5.SetFontColor(kLinkBlue); }

void TfrmFirst::Label5MouseLeave() { Label5.SetFontColor(kLinkBrown); }
