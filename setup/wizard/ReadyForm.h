#pragma once
// The ready page ("确认安装"): before the installation starts, a read-only summary of what will
// be done, rebuilt on every visit so that it follows the latest choices.

#include "wizard/BasePageForm.h"
#include "wizard/ui/Edit.h"
#include "wizard/ui/Label.h"

class TfrmReady : public TfrmBasePage {
 public:
  TfrmReady();

  void InitPage() override;
  // The summary: each line after an empty line; the install folder always, then the desktop,
  // start-menu and quick-launch shortcuts that will be made. A language pack's "063" and "065"
  // give their whole lines, filled with the product name and folder.
  void EnterPage() override;

  ui::TLabel Label10;
  ui::TLabel Label11;
  ui::TLabel Label27;
  ui::TMemo Memo1;
};
