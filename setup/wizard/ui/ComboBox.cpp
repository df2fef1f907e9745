#include "wizard/ui/ComboBox.h"

#include <algorithm>

#include "win32/GbkWide.h"

namespace ui {
namespace {
constexpr int kDropDownCount = 8;  // items the open list shows without scrolling
}

TComboBox::TComboBox(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  CreateSystemWindow(L"COMBOBOX", 0, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  FitDropDownHeight();
}

void TComboBox::FitDropDownHeight() {
  if (Handle() == nullptr) return;
  // The window's height covers the closed box and the open list together.
  LRESULT itemHeight = SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0);
  int listHeight = (itemHeight > 0 ? static_cast<int>(itemHeight) : 16) * kDropDownCount + 2;
  TBounds area = ScaleDesign(FBounds, Dpi());
  SetWindowPos(Handle(), nullptr, 0, 0, area.Width, area.Height + listHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::DpiChanged() {
  TWinControl::DpiChanged();
  FitDropDownHeight();
}

void TComboBox::AddItem(const std::string& item) {
  FItems.push_back(item);
  if (Handle() != nullptr) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wintext::ToWide(item).c_str()));
}

void TComboBox::Clear() {
  FItems.clear();
  if (Handle() != nullptr) SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
}

int TComboBox::ItemIndex() const {
  if (Handle() == nullptr) return -1;
  LRESULT index = SendMessageW(Handle(), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void TComboBox::SetItemIndex(int index) {
  if (Handle() != nullptr) SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string TComboBox::Text() const {
  int index = ItemIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= FItems.size()) return {};
  return FItems[static_cast<std::size_t>(index)];
}

void TComboBox::HandleCommand(WORD notification) {
  if (notification == CBN_SELCHANGE && OnChange) OnChange();
}

}  // namespace ui
