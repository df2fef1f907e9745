#include "wizard/SoftDescriptionForm.h"

#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kReadme;

// Places, in design pixels.
constexpr ui::TBounds kLabel8{16, 10, 480, 14};
constexpr int kLabel15Left = 28;
constexpr int kLabel15Top = 30;
constexpr int kLabel16Left = 10;
constexpr int kLabel16Top = 52;
constexpr ui::TBounds kPanel9{9, 68, 492, 174};
constexpr ui::TBounds kLabel17{10, 248, 490, 40};

}  // namespace

TfrmSoftDescription::TfrmSoftDescription()
    : Label8(*this, kLabel8, "软件自述说明"),
      Label15(*this, kLabel15Left, kLabel15Top, "该信息是对软件使用的说明，请详细阅读。"),
      Label16(*this, kLabel16Left, kLabel16Top, "请仔细阅读该说明  按[PgDn]向上卷动页面"),
      Label17(*this, kLabel17, "如果你已仔细阅读，单击[下一步(&N)>]按钮继续安装，如果你选定取消, 安装程序将会关闭。"),
      Panel9(*this, kPanel9),
      WebBrowser1(Panel9) {
  Label8.Hint = "011";
  Label15.Hint = "012";
  Label16.Hint = "013";
  Label17.Hint = "014";
  Label8.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label8, &Label15, &Label16, &Label17}) label->SetTransparent(true);
  Label17.SetWordWrap(true);
  Panel9.SetBevelOuter(ui::TBevelCut::None);
}

void TfrmSoftDescription::InitPage() {
  LoadPagePicture(kSection);
  TfrmBasePage::InitPage();
  WebBrowser1.Load(PageEngine().Settings().GetValue(kSection, "说明文件"));
}
