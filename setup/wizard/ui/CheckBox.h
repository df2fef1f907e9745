#pragma once
// A check box without a visible caption: the tick alone, as the wizard places its own transparent
// label beside it. OnClick follows every change of state: the user's click, and SetChecked when it
// changes the state, so that a page's handler sees a tick set in code as it sees the user's.
//
// The label beside it is its caption (SetCaptionLabel): the box's window carries the label's text,
// which screen readers read as its name and whose "&" letter is its access key, though the window
// is too narrow to show it; and the label shows the focus rectangle while the box has the focus.

#include <functional>

#include "wizard/ui/WinControl.h"

namespace ui {

class TLabel;

class TCheckBox : public TWinControl {
 public:
  TCheckBox(TWinControl& parent, const TBounds& bounds);
  ~TCheckBox() override;

  bool Checked() const;
  // Raises OnClick when the state changes; setting the state it has does nothing.
  void SetChecked(bool checked);
  // Turns the tick over as a click of the user does.
  void Toggle() { SetChecked(!Checked()); }

  // The label that shows this box's caption; null for none. The label must be on the same form.
  void SetCaptionLabel(TLabel* label);
  TLabel* CaptionLabel() const { return FCaptionLabel; }
  // The box has the focus and Windows shows focus rectangles (after a key, or always, as the
  // user's settings say).
  bool ShowsFocus() const;

  std::function<void()> OnClick;

 protected:
  void HandleCommand(WORD notification) override;

 private:
  friend class TLabel;
  // The caption label's text changed.
  void CaptionChanged();
  void RepaintCaption();

  TLabel* FCaptionLabel = nullptr;
};

}  // namespace ui
