#include "wizard/ReadyForm.h"

#include "settings/PackText.h"
#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kReady;

// Places, in design pixels.
constexpr int kLabel10Left = 20, kLabel10Top = 14;
constexpr ui::TBounds kLabel11{30, 36, 460, 28};
constexpr ui::TBounds kLabel27{30, 70, 460, 42};
constexpr ui::TBounds kMemo1{30, 118, 455, 160};

}  // namespace

TfrmReady::TfrmReady()
    : Label10(*this, kLabel10Left, kLabel10Top, "准备安装"),
      Label11(*this, kLabel11, "安装程序现在开始准备安装“%s”到您的电脑中"),
      Label27(*this, kLabel27,
              "点击“安装”按钮继续安装程序，如果您要改变之前设置，请点击“上一步”按钮。在安装过程中，请不要强制中断或是退出"
              "安装进程，否则会导致程序不能正常被卸载。"),
      Memo1(*this, kMemo1) {
  Label10.Hint = "030";
  Label11.Hint = "031";
  Label27.Hint = "032";
  Label10.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label10, &Label11, &Label27}) label->SetTransparent(true);
  Label11.SetWordWrap(true);
  Label27.SetWordWrap(true);
}

void TfrmReady::InitPage() {
  LoadPagePicture(kSection);
  TfrmBasePage::InitPage();
}

void TfrmReady::EnterPage() {
  TfrmBasePage::EnterPage();
  TPageEngine engine = PageEngine();
  const TINSTALL_PROCESS_PARMS& parms = engine.Choices();
  const std::string product = engine.Settings().GetProductName();
  Memo1.Clear();
  Memo1.Add("");
  const std::string folderText = engine.FindText("063");
  Memo1.Add(folderText.empty() ? "  “" + product + "”安装到“" + parms.InstallDir + "”文件夹中。"
                               : FormatPackText(folderText, {product, parms.InstallDir}));
  if (parms.DesktopIcon) {
    Memo1.Add("");
    Memo1.Add(engine.GetText("064", "  创建快捷方式到桌面"));
  }
  if (parms.StartMenuIcons) {
    Memo1.Add("");
    const std::string startText = engine.FindText("065");
    Memo1.Add(startText.empty() ? "  创建快捷方式到开始菜单的“" + parms.StartMenuFolder + "”文件夹中"
                                : FormatPackText(startText, {parms.StartMenuFolder}));
  }
  if (parms.QuickLaunchIcon) {
    Memo1.Add("");
    Memo1.Add(engine.GetText("066", "  创建快捷方式到快速启动栏中"));
  }
}
