#include "wizard/ui/CheckBox.h"

namespace ui {

TCheckBox::TCheckBox(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  CreateSystemWindow(L"BUTTON", 0, WS_TABSTOP | BS_AUTOCHECKBOX);
}

bool TCheckBox::Checked() const {
  return Handle() != nullptr && SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
  if (Handle() == nullptr || checked == Checked()) return;
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick();
}

void TCheckBox::HandleCommand(WORD notification) {
  // An automatic check box has turned its tick over already when it reports the click.
  if (notification == BN_CLICKED && OnClick) OnClick();
}

}  // namespace ui
