#pragma once
// A drop-down list: the user picks one of the items and cannot type. The items are kept as the
// GBK text they were given, so Text() gives back exactly those bytes.

#include <functional>
#include <string>
#include <vector>

#include "wizard/ui/WinControl.h"

namespace ui {

class TComboBox : public TWinControl {
 public:
  // `bounds.Height` is the height of the closed box; the list drops below it.
  TComboBox(TWinControl& parent, const TBounds& bounds);

  const std::vector<std::string>& Items() const { return FItems; }
  void AddItem(const std::string& item);
  void Clear();
  // -1 when nothing is selected.
  int ItemIndex() const;
  // Selects without raising OnChange, as a program's change does.
  void SetItemIndex(int index);
  // The selected item; empty when nothing is selected.
  std::string Text() const override;
  void DpiChanged() override;

  // Raised when the user selects another item.
  std::function<void()> OnChange;

 protected:
  void HandleCommand(WORD notification) override;

 private:
  void FitDropDownHeight();

  std::vector<std::string> FItems;
};

}  // namespace ui
