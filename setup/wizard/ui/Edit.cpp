#include "wizard/ui/Edit.h"

#include "win32/GbkWide.h"

namespace ui {

TEdit::TEdit(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  CreateSystemWindow(L"EDIT", WS_EX_CLIENTEDGE, WS_TABSTOP | ES_AUTOHSCROLL);
}

std::string TEdit::Text() const {
  if (Handle() == nullptr) return FText;
  const int length = GetWindowTextLengthW(Handle());
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(Handle(), &text[0], length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return wintext::ToGbk(text);
}

void TEdit::SetText(const std::string& text) {
  if (text == Text()) return;
  TWinControl::SetText(text);
}

bool TEdit::ReadOnly() const {
  return Handle() != nullptr && (GetWindowLongPtrW(Handle(), GWL_STYLE) & ES_READONLY) != 0;
}

void TEdit::SetReadOnly(bool readOnly) {
  if (Handle() != nullptr) SendMessageW(Handle(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void TEdit::HandleCommand(WORD notification) {
  if (notification == EN_CHANGE && OnChange) OnChange();
}

TMemo::TMemo(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  CreateSystemWindow(L"EDIT", WS_EX_CLIENTEDGE,
                     WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL);
}

void TMemo::Clear() {
  FLines.clear();
  ShowLines();
}

void TMemo::Add(const std::string& line) {
  FLines.push_back(line);
  ShowLines();
}

std::string TMemo::Text() const {
  std::string text;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += FLines[i];
  }
  return text;
}

void TMemo::ShowLines() { TWinControl::SetText(Text()); }

}  // namespace ui
