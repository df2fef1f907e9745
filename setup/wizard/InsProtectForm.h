#pragma once
// The licence agreement page ("安装协议"): shows the package's agreement file. On this page the
// wizard's Next button reads "我同意(&T)", so going on is agreeing.

#include "wizard/BasePageForm.h"
#include "wizard/DocumentPane.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Panel.h"

class TfrmProtect : public TfrmBasePage {
 public:
  TfrmProtect();

  // The page picture, the label texts, then the agreement file ("协议文件"), loaded once: a
  // revisit shows what was loaded while the wizard was built.
  void InitPage() override;

  ui::TLabel Label7;
  ui::TLabel Lb_Pro_Head;
  ui::TLabel Label6;
  ui::TLabel Label5;
  ui::TPanel Panel10;
  TDocumentPane WebBrowser1;  // fills Panel10
};
