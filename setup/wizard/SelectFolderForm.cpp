#include "wizard/SelectFolderForm.h"

#include <stdexcept>

#include "wizard/EngineTexts.h"
#include "wizard/PageEngine.h"

namespace {

// Places, in design pixels.
constexpr int kClientWidth = 370;
constexpr int kClientHeight = 328;
constexpr int kLabel1Left = 10;
constexpr int kLabel1Top = 10;
constexpr ui::TBounds kEdit1{10, 30, 350, 21};
constexpr ui::TBounds kShellTreeView1{10, 59, 350, 229};
constexpr ui::TBounds kBitBtn1{204, 296, 75, 25};
constexpr ui::TBounds kBitBtn2{285, 296, 75, 25};

}  // namespace

TfrmSelectFolder::TfrmSelectFolder()
    : ui::TForm(ui::TBorderStyle::Dialog, ui::biSystemMenu),
      Label1(*this, kLabel1Left, kLabel1Top, "在下列列表中选择一个文件夹，点击“确定”按钮"),
      Edit1(*this, kEdit1),
      ShellTreeView1(*this, kShellTreeView1),
      BitBtn1(*this, kBitBtn1, "确定(&O)"),
      BitBtn2(*this, kBitBtn2, "取消(&C)") {
  if (!PageEngineAvailable()) throw std::logic_error("TfrmSelectFolder needs the engine");
  SetClientSize(kClientWidth, kClientHeight);
  SetPosition(ui::TPosition::DesktopCenter);
  SetCaption(PageEngine().GetText("072", "浏览文件夹"));
  Label1.SetCaption(PageEngine().GetText("061", Label1.Caption()));
  BitBtn1.Hint = "058";
  BitBtn2.Hint = "040";
  LocalizeControl(BitBtn1);
  LocalizeControl(BitBtn2);
  BitBtn1.SetModalResult(ui::mrOk);
  BitBtn1.SetDefault(true);
  BitBtn2.SetModalResult(ui::mrCancel);
  BitBtn2.SetCancel(true);
  ShellTreeView1.OnChange = [this](ui::TTreeSelectCause cause) { ShellTreeView1Change(cause); };
  ShellTreeView1.SetRoot(FRoot);
}

void TfrmSelectFolder::SetRoot(const std::string& root) {
  FRoot = root;
  ShellTreeView1.SetRoot(root);
}

void TfrmSelectFolder::ShellTreeView1Change(ui::TTreeSelectCause cause) {
  if (cause == ui::TTreeSelectCause::Other) return;
  const HTREEITEM selected = ShellTreeView1.Selected();
  Edit1.SetText(FKind == tfkStart ? ShellTreeView1.Caption(selected) : ShellTreeView1.Path(selected));
}
