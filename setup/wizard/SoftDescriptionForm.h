#pragma once
// The readme page ("软件使用说明"): shows the package's readme file.

#include "wizard/BasePageForm.h"
#include "wizard/DocumentPane.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Panel.h"

class TfrmSoftDescription : public TfrmBasePage {
 public:
  TfrmSoftDescription();

  // The page picture, the label texts, then the readme file ("说明文件"), loaded once: a revisit
  // shows what was loaded while the wizard was built.
  void InitPage() override;

  ui::TLabel Label8;
  ui::TLabel Label15;
  ui::TLabel Label16;
  ui::TLabel Label17;
  ui::TPanel Panel9;
  TDocumentPane WebBrowser1;  // fills Panel9
};
