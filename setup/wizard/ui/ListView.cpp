#include "wizard/ui/ListView.h"

#include <commctrl.h>

#include "win32/GbkWide.h"
#include "wizard/ui/CommonControls.h"

namespace ui {

TListView::TListView(TWinControl& parent, const TBounds& bounds, const std::string& columnCaption, int columnWidth)
    : TWinControl(&parent, bounds, {}), FColumnWidth(columnWidth) {
  InitCommonControlClasses(ICC_LISTVIEW_CLASSES);
  CreateSystemWindow(WC_LISTVIEWW, 0, WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  std::wstring caption = wintext::ToWide(columnCaption);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = ScaleDesign(columnWidth, Dpi());
  column.pszText = &caption[0];
  SendMessageW(Handle(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void TListView::SetColumnWidth() {
  SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(ScaleDesign(FColumnWidth, Dpi()), 0));
}

void TListView::DpiChanged() {
  TWinControl::DpiChanged();
  if (Handle() != nullptr) SetColumnWidth();
}

int TListView::Add(const std::string& caption, std::uint32_t size) {
  std::wstring text = wintext::ToWide(caption);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = Count();
  item.pszText = &text[0];
  // The size is known before the list reports the new line.
  FSizes.push_back(size);
  const LRESULT index = SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  if (index < 0) {
    FSizes.pop_back();
    return -1;
  }
  // The keyboard's place in the list, where Space turns the tick: without one the list shows no
  // focus until an arrow key picks a line.
  if (index == 0) {
    LVITEMW focus{};
    focus.stateMask = LVIS_FOCUSED;
    focus.state = LVIS_FOCUSED;
    SendMessageW(Handle(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
  }
  return static_cast<int>(index);
}

void TListView::Clear() {
  SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
  FSizes.clear();
}

std::string TListView::Caption(int index) const {
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(sizeof buffer / sizeof buffer[0]);
  SendMessageW(Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return wintext::ToGbk(buffer);
}

std::uint32_t TListView::Size(int index) const {
  return index >= 0 && index < Count() ? FSizes[static_cast<std::size_t>(index)] : 0;
}

bool TListView::Checked(int index) const {
  const LRESULT state = SendMessageW(Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK);
  return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void TListView::SetChecked(int index, bool checked) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void TListView::BeginUpdate() {
  if (FUpdates++ == 0) SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListView::EndUpdate() {
  if (FUpdates == 0 || --FUpdates > 0) return;
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool TListView::HandleNotify(const NMHDR& header, LRESULT& result) {
  if (header.code != LVN_ITEMCHANGED) return false;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  result = 0;
  if (change.iItem < 0 || change.iItem >= Count() || !OnChange) return true;
  const bool stateChanged = (change.uChanged & LVIF_STATE) != 0;
  OnChange(change.iItem, stateChanged ? TItemChange::State : TItemChange::Other);
  return true;
}

}  // namespace ui
