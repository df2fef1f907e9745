#pragma once
// A one-line edit box. OnChange follows every change of its text: what the user types, and
// SetText with a different text. Setting the text it already has does nothing (Windows would
// report a change all the same).

#include <functional>
#include <string>
#include <vector>

#include "wizard/ui/WinControl.h"

namespace ui {

class TEdit : public TWinControl {
 public:
  TEdit(TWinControl& parent, const TBounds& bounds);

  // The text as it stands in the box (GBK).
  std::string Text() const override;
  void SetText(const std::string& text) override;
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

  std::function<void()> OnChange;

 protected:
  void HandleCommand(WORD notification) override;
};

// A read-only text of several lines with a vertical scroll bar, on the button-face colour.
class TMemo : public TWinControl {
 public:
  TMemo(TWinControl& parent, const TBounds& bounds);

  const std::vector<std::string>& Lines() const { return FLines; }
  void Clear();
  void Add(const std::string& line);
  // The lines joined by CR LF, as the box shows them.
  std::string Text() const override;

 private:
  void ShowLines();

  std::vector<std::string> FLines;
};

}  // namespace ui
