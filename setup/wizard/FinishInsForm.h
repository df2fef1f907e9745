#pragma once
// The finish page ("安装结束"): says that the installation has finished and offers the finish
// actions the package names (start the application, set the browser's home page, open the
// readme), one ticked line each. The ticks go into the install choices; program start performs
// them after the wizard has closed.

#include <memory>
#include <string>
#include <vector>

#include "wizard/BasePageForm.h"
#include "wizard/ui/CheckBox.h"
#include "wizard/ui/Label.h"

// One option line.
struct TFINISHED_INS_OPTION {
  std::unique_ptr<ui::TLabel> Label;
  std::unique_ptr<ui::TCheckBox> CheckBox;
  std::string Target;  // the second item of the option's setting value
};

class TfrmFinishIns : public TfrmBasePage {
 public:
  // The kinds of finish action, as the option controls' tags.
  enum TOptionKind : int { kRunApp = 1, kSetHomePage = 2, kOpenReadme = 3 };
  static constexpr int kFirstOptionTop = 176;
  static constexpr int kOptionSpacing = 24;

  TfrmFinishIns();
  ~TfrmFinishIns() override;

  // The page picture, one line per offered finish action, then the label texts.
  void InitPage() override;
  // Adds a ticked line for a setting value "caption,target". A value without a target adds
  // nothing: its action would do nothing.
  void AddOption(const std::string& value, int kind);
  // A line's caption turns its box over; a box sets its action's flag to its tick.
  void OptionClick(ui::TControl& sender);

  const std::vector<TFINISHED_INS_OPTION>& Options() const { return FOptions; }

  ui::TLabel Label3;
  ui::TLabel Label1;
  ui::TLabel Label2;

 private:
  std::vector<TFINISHED_INS_OPTION> FOptions;
  int FNextTop = kFirstOptionTop;
};
