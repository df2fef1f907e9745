#include "wizard/InsProtectForm.h"

#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kAgreement;

// Places, in design pixels.
constexpr ui::TBounds kLabel7{16, 10, 480, 14};
constexpr ui::TBounds kLbProHead{28, 30, 468, 14};
constexpr int kLabel6Left = 10;
constexpr int kLabel6Top = 52;
constexpr ui::TBounds kPanel10{10, 68, 490, 191};
constexpr ui::TBounds kLabel5{10, 263, 490, 28};

}  // namespace

TfrmProtect::TfrmProtect()
    : Label7(*this, kLabel7, "软件许可协议书"),
      Lb_Pro_Head(*this, kLbProHead, "请在继续安装之前，详细阅读下面协议"),
      Label6(*this, kLabel6Left, kLabel6Top, "请仔细阅读该协议  按[PgDn]向上卷动页面"),
      Label5(*this, kLabel5,
             "如果您已仔细阅读，并同意该协议，单击[我同意(&T)]按钮继续安装，如果您选定取消， "
             "安装程序将会关闭。必须要同意该协议才能安装"),
      Panel10(*this, kPanel10),
      WebBrowser1(Panel10) {
  Label7.Hint = "004";
  Lb_Pro_Head.Hint = "005";
  Label6.Hint = "006";
  Label5.Hint = "007";
  Label7.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label7, &Lb_Pro_Head, &Label6, &Label5}) label->SetTransparent(true);
  Lb_Pro_Head.SetWordWrap(true);
  Label5.SetWordWrap(true);
  Panel10.SetBevelOuter(ui::TBevelCut::None);
}

void TfrmProtect::InitPage() {
  LoadPagePicture(kSection);
  TfrmBasePage::InitPage();
  WebBrowser1.Load(PageEngine().Settings().GetValue(kSection, "协议文件"));
}
