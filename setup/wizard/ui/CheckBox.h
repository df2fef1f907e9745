#pragma once
// A check box without caption: the tick alone, as the wizard places its own transparent label
// beside it. OnClick follows every change of state: the user's click, and SetChecked when it
// changes the state, so that a page's handler sees a tick set in code as it sees the user's.

#include <functional>

#include "wizard/ui/WinControl.h"

namespace ui {

class TCheckBox : public TWinControl {
 public:
  TCheckBox(TWinControl& parent, const TBounds& bounds);

  bool Checked() const;
  // Raises OnClick when the state changes; setting the state it has does nothing.
  void SetChecked(bool checked);
  // Turns the tick over as a click of the user does.
  void Toggle() { SetChecked(!Checked()); }

  std::function<void()> OnClick;

 protected:
  void HandleCommand(WORD notification) override;
};

}  // namespace ui
