#pragma once
// The welcome page ("欢迎页面"): greets the user with the product name and shows the package's
// company name and web link; the link opens in the browser.

#include "wizard/BasePageForm.h"
#include "wizard/ui/Label.h"

class TfrmFirst : public TfrmBasePage {
 public:
  TfrmFirst();

  // Company name and link from the settings, the page picture, then the label texts (which hide
  // an empty company name or link).
  void InitPage() override;
  void Label5Click();
  void Label5MouseEnter();
  void Label5MouseLeave();

  ui::TLabel Label6;
  ui::TLabel Label2;
  ui::TLabel Label3;
  ui::TLabel Label4;
  ui::TLabel Label5;
};
