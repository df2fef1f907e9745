#pragma once
// A list of lines with a check box each, in one column without header (the components page).
// Each line keeps a 32-bit size of its own beside its caption. OnChange reports a line whose
// tick or selection changed, as the list tells it (also for ticks set in code).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wizard/ui/WinControl.h"

namespace ui {

// What changed about a line.
enum class TItemChange { State, Other };

class TListView : public TWinControl {
 public:
  TListView(TWinControl& parent, const TBounds& bounds, const std::string& columnCaption, int columnWidth);

  int Count() const { return static_cast<int>(FSizes.size()); }
  // Adds a line at the end, unticked; returns its index. The first line takes the keyboard focus
  // of the list.
  int Add(const std::string& caption, std::uint32_t size);
  void Clear();
  std::string Caption(int index) const;
  std::uint32_t Size(int index) const;
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);

  // Repainting is held while lines are added, and the list drawn once afterwards.
  void BeginUpdate();
  void EndUpdate();

  std::function<void(int index, TItemChange change)> OnChange;

  void DpiChanged() override;

 protected:
  bool HandleNotify(const NMHDR& header, LRESULT& result) override;

 private:
  void SetColumnWidth();

  std::vector<std::uint32_t> FSizes;
  int FColumnWidth;  // design pixels
  int FUpdates = 0;
};

}  // namespace ui
