#pragma once
// The start-menu folder page ("开始菜单文件夹"): the name of the start-menu folder that receives
// the shortcuts, and (when the package offers it) whether start-menu shortcuts are made at all.

#include "wizard/BasePageForm.h"
#include "wizard/ui/Button.h"
#include "wizard/ui/CheckBox.h"
#include "wizard/ui/Edit.h"
#include "wizard/ui/Label.h"

class TfrmStartFolder : public TfrmBasePage {
 public:
  TfrmStartFolder();

  void InitPage() override;
  // Stores whatever text stands in the box as the start-menu folder.
  void Edit1Change();
  void CheckBox1Click();
  void Label3Click();
  // Browse in the all-users programs folder; the picked folder's name comes back.
  void BitBtn1Click();

  bool AllowEdit() const { return FAllowEdit; }
  bool ShowOption() const { return FShowOption; }

  ui::TLabel Label10;
  ui::TLabel Label11;
  ui::TLabel Label1;
  ui::TLabel Label2;
  ui::TEdit Edit1;
  ui::TButton BitBtn1;
  ui::TCheckBox CheckBox1;
  ui::TLabel Label3;

 private:
  bool FAllowEdit = false;
  bool FShowOption = false;
};
