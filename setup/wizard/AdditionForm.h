#pragma once
// The additional tasks page ("附加任务"): turns off the desktop and quick-launch shortcuts the
// package offers; a shortcut it does not offer is not shown and stays off.

#include "wizard/BasePageForm.h"
#include "wizard/ui/CheckBox.h"
#include "wizard/ui/Label.h"

class TfrmAddition : public TfrmBasePage {
 public:
  TfrmAddition();

  void InitPage() override;
  void CheckBox1Click();
  void CheckBox2Click();
  void Label3Click();
  void Label4Click();

  ui::TLabel Label10;
  ui::TLabel Label11;
  ui::TLabel Label1;
  ui::TLabel Label2;
  ui::TCheckBox CheckBox1;
  ui::TLabel Label3;
  ui::TCheckBox CheckBox2;
  ui::TLabel Label4;
};
