#include "wizard/StartFolderForm.h"

#include <shlobj.h>

#include "engine/ShellLinks.h"
#include "wizard/EngineTexts.h"
#include "wizard/PageEngine.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kStartMenu;

// Places, in design pixels.
constexpr int kLabel10Left = 20, kLabel10Top = 14;
constexpr int kLabel11Left = 30, kLabel11Top = 36;
constexpr ui::TBounds kLabel1{30, 82, 460, 14};
constexpr ui::TBounds kLabel2{30, 104, 460, 28};
constexpr ui::TBounds kEdit1{30, 140, 370, 21};
constexpr ui::TBounds kBitBtn1{410, 138, 75, 25};
constexpr ui::TBounds kCheckBox1{30, 180, 14, 17};
constexpr int kLabel3Left = 48, kLabel3Top = 182;

}  // namespace

TfrmStartFolder::TfrmStartFolder()
    : Label10(*this, kLabel10Left, kLabel10Top, "选择开始菜单文件夹"),
      Label11(*this, kLabel11Left, kLabel11Top, "您想在哪里创建程序的快捷方式？"),
      Label1(*this, kLabel1, "安装程序将创建程序的快捷方式到下面的开始菜单文件夹中。"),
      Label2(*this, kLabel2, "单击“下一步”按钮继续，如果您想选择其它的文件夹请点击“浏览”按钮。"),
      Edit1(*this, kEdit1),
      BitBtn1(*this, kBitBtn1, "浏览(&B)..."),
      CheckBox1(*this, kCheckBox1),
      Label3(*this, kLabel3Left, kLabel3Top, "创建开始菜单的快捷方式") {
  Label10.Hint = "015";
  Label11.Hint = "016";
  Label1.Hint = "017";
  Label2.Hint = "018";
  BitBtn1.Hint = "057";
  Label3.Hint = "056";
  Label10.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label10, &Label11, &Label1, &Label2, &Label3}) label->SetTransparent(true);
  Label2.SetWordWrap(true);
  CheckBox1.SetCaptionLabel(&Label3);
  Edit1.OnChange = [this] { Edit1Change(); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  Label3.OnClick = [this] { Label3Click(); };
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
}

void TfrmStartFolder::InitPage() {
  const TCompileInfo& info = PageEngine().Settings();
  FAllowEdit = info.GetValue(kSection, "允许用户修改文件夹名称") == "是";
  FShowOption = info.GetValue(kSection, "显示用户设置选项") == "是";
  Edit1.SetText(PageEngine().Choices().StartMenuFolder);
  LoadPagePicture(kSection);
  TfrmBasePage::InitPage();
  LocalizeControl(BitBtn1);
  Edit1.SetReadOnly(!FAllowEdit);
  BitBtn1.SetEnabled(FAllowEdit);
  // Hidden, the option keeps the loader's choice (start-menu shortcuts are made).
  Label3.SetVisible(FShowOption && !Label3.Caption().empty());
  CheckBox1.SetVisible(FShowOption);
  CheckBox1.SetChecked(PageEngine().Choices().StartMenuIcons);
}

void TfrmStartFolder::Edit1Change() { PageEngine().Choices().StartMenuFolder = Edit1.Text(); }

void TfrmStartFolder::CheckBox1Click() { PageEngine().Choices().StartMenuIcons = CheckBox1.Checked(); }

void TfrmStartFolder::Label3Click() { CheckBox1.Toggle(); }

void TfrmStartFolder::BitBtn1Click() {
  TfrmSelectFolder dialog;
  dialog.SetRoot(GetSpecialFolder(CSIDL_COMMON_PROGRAMS));
  dialog.SetKind(tfkStart);
  dialog.SetValue(Edit1.Text());
  // Owned by the wizard: above it, without a taskbar button of its own.
  if (dialog.ShowModal(ui::ParentForm(*this)) == ui::mrOk) Edit1.SetText(dialog.Value());
}
