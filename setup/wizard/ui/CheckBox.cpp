#include "wizard/ui/CheckBox.h"

#include "wizard/ui/Label.h"

namespace ui {
namespace {

constexpr wchar_t kControlProperty[] = L"TCheckBox.Control";
constexpr wchar_t kButtonProcProperty[] = L"TCheckBox.ButtonProc";

// The button class answers screen readers with what its window text says, which here is only
// half of it (the tick's state goes unsaid under some systems): the box answers itself.
LRESULT CALLBACK CheckBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto button = reinterpret_cast<WNDPROC>(GetPropW(window, kButtonProcProperty));
  if (button == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_GETOBJECT) {
    if (auto* box = static_cast<TCheckBox*>(GetPropW(window, kControlProperty))) {
      LRESULT result = 0;
      if (box->AnswerGetObject(wParam, lParam, result)) return result;
    }
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button));
    RemovePropW(window, kButtonProcProperty);
    RemovePropW(window, kControlProperty);
  }
  return CallWindowProcW(button, window, message, wParam, lParam);
}

}  // namespace

TCheckBox::TCheckBox(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  // BS_NOTIFY: the focus coming and going is reported, for the caption label's focus rectangle.
  CreateSystemWindow(L"BUTTON", 0, WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY);
  const LONG_PTR button = GetWindowLongPtrW(Handle(), GWLP_WNDPROC);
  if (button != 0 && SetPropW(Handle(), kButtonProcProperty, reinterpret_cast<HANDLE>(button)) &&
      SetPropW(Handle(), kControlProperty, this)) {
    SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CheckBoxWindowProc));
  }
}

TCheckBox::~TCheckBox() {
  // Screen readers' requests from here on are Windows' to answer.
  if (Handle() != nullptr) RemovePropW(Handle(), kControlProperty);
  if (FCaptionLabel != nullptr) FCaptionLabel->FCaptionOf = nullptr;
}

bool TCheckBox::Checked() const {
  return Handle() != nullptr && SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
  if (Handle() == nullptr || checked == Checked()) return;
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick();
}

void TCheckBox::SetCaptionLabel(TLabel* label) {
  if (FCaptionLabel != nullptr) FCaptionLabel->FCaptionOf = nullptr;
  FCaptionLabel = label;
  if (label != nullptr) {
    if (label->FCaptionOf != nullptr && label->FCaptionOf != this) label->FCaptionOf->FCaptionLabel = nullptr;
    label->FCaptionOf = this;
  }
  CaptionChanged();
}

void TCheckBox::CaptionChanged() { SetText(FCaptionLabel != nullptr ? FCaptionLabel->Caption() : std::string()); }

bool TCheckBox::ShowsFocus() const {
  if (!Focused()) return false;
  const LRESULT hidden = SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0);
  return (hidden & UISF_HIDEFOCUS) == 0;
}

void TCheckBox::RepaintCaption() {
  if (FCaptionLabel != nullptr) FCaptionLabel->Invalidate();
}

void TCheckBox::HandleCommand(WORD notification) {
  switch (notification) {
    case BN_CLICKED:
      // An automatic check box has turned its tick over already when it reports the click.
      if (OnClick) OnClick();
      break;
    case BN_DOUBLECLICKED:
      // With BS_NOTIFY the second click of a double click is reported instead of turning the
      // tick: it turns it here, as every click does.
      SendMessageW(Handle(), BM_SETCHECK, Checked() ? BST_UNCHECKED : BST_CHECKED, 0);
      if (OnClick) OnClick();
      break;
    case BN_SETFOCUS:
    case BN_KILLFOCUS:
      RepaintCaption();
      break;
    default:
      break;
  }
}

}  // namespace ui
