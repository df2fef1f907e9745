#include "wizard/AdditionForm.h"

#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kTasks;

// Places, in design pixels.
constexpr int kLabel10Left = 20, kLabel10Top = 14;
constexpr int kLabel11Left = 30, kLabel11Top = 36;
constexpr ui::TBounds kLabel1{30, 80, 460, 42};
constexpr int kLabel2Left = 30, kLabel2Top = 136;
constexpr ui::TBounds kCheckBox1{40, 160, 14, 17};
constexpr int kLabel3Left = 58, kLabel3Top = 162;
constexpr ui::TBounds kCheckBox2{40, 186, 14, 17};
constexpr int kLabel4Left = 58, kLabel4Top = 188;

}  // namespace

TfrmAddition::TfrmAddition()
    : Label10(*this, kLabel10Left, kLabel10Top, "附加任务"),
      Label11(*this, kLabel11Left, kLabel11Top, "您想要安装程序执行哪些任务？"),
      Label1(*this, kLabel1, "选择您想要安装程序在安装“%s”的时候执行的附加任务，点击“下一步”按钮继续后面的操作。"),
      Label2(*this, kLabel2Left, kLabel2Top, "附加快捷方式："),
      CheckBox1(*this, kCheckBox1),
      Label3(*this, kLabel3Left, kLabel3Top, "创建桌面快捷方式"),
      CheckBox2(*this, kCheckBox2),
      Label4(*this, kLabel4Left, kLabel4Top, "创建快速启动栏快捷方式") {
  Label10.Hint = "026";
  Label11.Hint = "027";
  Label1.Hint = "028";
  Label2.Hint = "029";
  Label3.Hint = "050";
  Label4.Hint = "051";
  Label10.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label10, &Label11, &Label1, &Label2, &Label3, &Label4}) label->SetTransparent(true);
  Label1.SetWordWrap(true);
  CheckBox1.SetCaptionLabel(&Label3);
  CheckBox2.SetCaptionLabel(&Label4);
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  CheckBox2.OnClick = [this] { CheckBox2Click(); };
  Label3.OnClick = [this] { Label3Click(); };
  Label4.OnClick = [this] { Label4Click(); };
}

void TfrmAddition::InitPage() {
  LoadPagePicture(kSection);
  const TINSTALL_PROCESS_PARMS& parms = PageEngine().Choices();
  const bool desktop = parms.DesktopIcon;
  const bool quickLaunch = parms.QuickLaunchIcon;
  CheckBox1.SetVisible(desktop);
  Label3.SetVisible(desktop);
  CheckBox2.SetVisible(quickLaunch);
  Label4.SetVisible(quickLaunch);
  TfrmBasePage::InitPage();
  CheckBox1.SetChecked(desktop);
  CheckBox2.SetChecked(quickLaunch);
}

void TfrmAddition::CheckBox1Click() { PageEngine().Choices().DesktopIcon = CheckBox1.Checked(); }

void TfrmAddition::CheckBox2Click() { PageEngine().Choices().QuickLaunchIcon = CheckBox2.Checked(); }

void TfrmAddition::Label3Click() { CheckBox1.Toggle(); }

void TfrmAddition::Label4Click() { CheckBox2.Toggle(); }
