#pragma once
// The components page ("安装组件包"): one ticked line per optional component under the fixed
// "主程序" line, which cannot be unticked; the ticked names go into the install choices and
// their total size is shown.

#include <cstdint>

#include "wizard/BasePageForm.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/ListView.h"
#include "wizard/ui/Panel.h"

class TfrmComponent : public TfrmBasePage {
 public:
  TfrmComponent();

  void InitPage() override;
  // "主程序" with the files' size, then every component of the package, all ticked.
  void FillComponents();
  // The ticked components (never line 0) as the install choices' comma list, and their size.
  void UpdateSelection();
  void lv_ComponentChange(int index, ui::TItemChange change);

  ui::TLabel Label18;
  ui::TLabel Label19;
  ui::TLabel Label4;
  ui::TPanel Panel12;
  ui::TListView lv_Component;
  ui::TLabel Label9;
  ui::TLabel lbSize;
};
