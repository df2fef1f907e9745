#include "wizard/ui/RichEdit.h"

#include <richedit.h>

#include <stdexcept>

#include "win32/LoadedModule.h"

namespace ui {
namespace {

constexpr wchar_t kRichEditClass[] = L"RICHEDIT50W";
// The control stops at 32767 characters unless told otherwise; agreements run longer.
constexpr LPARAM kTextLimit = 0x7FFFFFFE;

void LoadRichEditLibrary() {
  static const LoadedModule library = win32::LoadSystemLibrary(L"msftedit.dll");
  if (!library) {
    throw std::runtime_error("msftedit.dll cannot be loaded, Windows error " + std::to_string(GetLastError()));
  }
}

struct TStreamSource {
  std::string_view Bytes;
  std::size_t Offset = 0;
};

constexpr wchar_t kControlProcProperty[] = L"TRichEdit.ControlProc";

bool IsDialogNavigationKey(const MSG* key) {
  return key != nullptr && key->message == WM_KEYDOWN &&
         (key->wParam == VK_TAB || key->wParam == VK_ESCAPE || key->wParam == VK_RETURN);
}

// The control asks the dialog manager for every key and answers Tab, Esc and Enter itself by
// messages to its parent window, which here is a panel, not the wizard: with the focus inside
// the document those keys would do nothing at all. Read-only, it has no use for them, so they
// are left to the dialog manager: Tab moves on, Esc asks to leave, Enter presses the default
// button. Every other key (arrows, PgDn, Ctrl+C) still goes to the control.
LRESULT CALLBACK DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto control = reinterpret_cast<WNDPROC>(GetPropW(window, kControlProcProperty));
  if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_GETDLGCODE) {
    LRESULT code = CallWindowProcW(control, window, message, wParam, lParam);
    if (IsDialogNavigationKey(reinterpret_cast<const MSG*>(lParam))) code &= ~(DLGC_WANTMESSAGE | DLGC_WANTTAB);
    return code;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control));
    RemovePropW(window, kControlProcProperty);
  }
  return CallWindowProcW(control, window, message, wParam, lParam);
}

void LeaveNavigationKeysToTheDialog(HWND window) {
  const LONG_PTR control = GetWindowLongPtrW(window, GWLP_WNDPROC);
  if (control == 0 || !SetPropW(window, kControlProcProperty, reinterpret_cast<HANDLE>(control))) return;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DocumentWindowProc));
}

DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<TStreamSource*>(cookie);
  const std::size_t left = source->Bytes.size() - source->Offset;
  const std::size_t count = left < static_cast<std::size_t>(wanted) ? left : static_cast<std::size_t>(wanted);
  source->Bytes.copy(reinterpret_cast<char*>(buffer), count, source->Offset);
  source->Offset += count;
  *given = static_cast<LONG>(count);
  return 0;
}

}  // namespace

TRichEdit::TRichEdit(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  LoadRichEditLibrary();
  CreateSystemWindow(kRichEditClass, WS_EX_CLIENTEDGE,
                     WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL);
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, kTextLimit);
  LeaveNavigationKeysToTheDialog(Handle());
  AddKeyTarget(this);
}

TRichEdit::~TRichEdit() { RemoveKeyTarget(this); }

bool TRichEdit::StreamIn(std::string_view bytes, UINT format) {
  if (Handle() == nullptr) return false;
  TStreamSource source{bytes};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadStream;
  SendMessageW(Handle(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
  SendMessageW(Handle(), EM_SETSEL, 0, 0);
  return stream.dwError == 0;
}

void TRichEdit::SetPlainText(std::wstring_view text) {
  FRichText = false;
  // Streamed rather than set as the window text, which the control would read as RTF when it
  // starts with "{\rtf".
  StreamIn(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)),
           SF_TEXT | SF_UNICODE);
}

bool TRichEdit::LoadRtf(std::string_view rtf) {
  if (StreamIn(rtf, SF_RTF)) {
    FRichText = true;
    return true;
  }
  SetPlainText(L"");
  return false;
}

std::wstring TRichEdit::PlainText() const {
  if (Handle() == nullptr) return {};
  const int length = GetWindowTextLengthW(Handle());
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(Handle(), &text[0], length + 1)));
  return text;
}

int TRichEdit::FirstVisibleLine() const {
  return Handle() == nullptr ? 0 : static_cast<int>(SendMessageW(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
}

bool TRichEdit::TranslateKey(const MSG& message) {
  // With the focus inside, the control scrolls by itself.
  if (Handle() == nullptr || message.hwnd == Handle() || !IsPageKeyFor(message, Handle())) return false;
  SendMessageW(Handle(), EM_SCROLL, message.wParam == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP, 0);
  return true;
}

}  // namespace ui
