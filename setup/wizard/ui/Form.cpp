#include "wizard/ui/Form.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "wizard/ui/Button.h"
#include "wizard/ui/KeyTargets.h"
#include "wizard/ui/PendingError.h"

namespace ui {
namespace {

DWORD FrameStyle(TBorderStyle border, unsigned icons, DWORD& exStyle) {
  exStyle = WS_EX_CONTROLPARENT;
  DWORD captionButtons = 0;
  if ((icons & biSystemMenu) != 0) {
    captionButtons = WS_SYSMENU;
    if ((icons & biMinimize) != 0) captionButtons |= WS_MINIMIZEBOX;
    if ((icons & biMaximize) != 0) captionButtons |= WS_MAXIMIZEBOX;
  }
  switch (border) {
    case TBorderStyle::None:
      return WS_POPUP;
    case TBorderStyle::Single:
      return WS_OVERLAPPED | WS_CAPTION | captionButtons;
    case TBorderStyle::Dialog:
      exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      return WS_POPUP | WS_CAPTION | (captionButtons & WS_SYSMENU);
    case TBorderStyle::Sizeable:
    default:
      return WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | captionButtons;
  }
}

// The other windows of this thread that were enabled and visible, disabled while a form is
// modal and enabled again when it ends.
class TDisabledWindows {
 public:
  explicit TDisabledWindows(HWND modal) : FModal(modal) {
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(this));
    for (HWND window : FWindows) EnableWindow(window, FALSE);
  }
  ~TDisabledWindows() { Restore(); }
  TDisabledWindows(const TDisabledWindows&) = delete;
  TDisabledWindows& operator=(const TDisabledWindows&) = delete;

  void Restore() {
    for (HWND window : FWindows) {
      if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    FWindows.clear();
  }

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self) {
    auto* windows = reinterpret_cast<TDisabledWindows*>(self);
    if (window == windows->FModal || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    try {
      windows->FWindows.push_back(window);
    } catch (...) {
      return FALSE;
    }
    return TRUE;
  }

  HWND FModal;
  std::vector<HWND> FWindows;
};

// The state of a running modal loop; undone however the loop ends, error or not.
class TModalScope {
 public:
  TModalScope(HWND form, bool& modal, bool& visible)
      : FForm(form), FModal(modal), FVisible(visible), FPreviousActive(GetActiveWindow()), FDisabled(form) {
    FModal = true;
  }
  ~TModalScope() {
    // Others first, so that Windows hands the activation back to one of ours, not to another program.
    FDisabled.Restore();
    ShowWindow(FForm, SW_HIDE);
    FVisible = false;
    FModal = false;
    if (FPreviousActive != nullptr && IsWindow(FPreviousActive) && IsWindowVisible(FPreviousActive)) {
      SetActiveWindow(FPreviousActive);
    }
  }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

 private:
  HWND FForm;
  bool& FModal;
  bool& FVisible;
  HWND FPreviousActive;
  TDisabledWindows FDisabled;
};

}  // namespace

TForm::TForm(TBorderStyle border, unsigned borderIcons) : TWinControl(nullptr, TBounds{0, 0, 320, 240}, {}) {
  FVisible = false;
  DWORD exStyle = 0;
  DWORD style = FrameStyle(border, borderIcons, exStyle);
  CreateOwnWindow(exStyle, style);
}

TForm::~TForm() = default;

void TForm::SetClientSize(int width, int height) {
  if (Handle() == nullptr) return;
  RECT frame{0, 0, ScaleDesign(width), ScaleDesign(height)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT window{};
  GetWindowRect(Handle(), &window);
  FBounds = {window.left, window.top, window.right - window.left, window.bottom - window.top};
}

int TForm::ClientWidth() const {
  RECT client{};
  if (Handle() != nullptr) GetClientRect(Handle(), &client);
  return DesignFromScreen(client.right);
}

int TForm::ClientHeight() const {
  RECT client{};
  if (Handle() != nullptr) GetClientRect(Handle(), &client);
  return DesignFromScreen(client.bottom);
}

void TForm::SetScreenRect(const RECT& rect) {
  FBounds = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  if (Handle() != nullptr) {
    SetWindowPos(Handle(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TForm::CenterOnDesktop() {
  if (Handle() == nullptr) return;
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT window{};
  GetWindowRect(Handle(), &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  RECT placed{};
  placed.left = work.left + (work.right - work.left - width) / 2;
  placed.top = work.top + (work.bottom - work.top - height) / 2;
  // A window taller or wider than the work area keeps its caption on the screen.
  if (placed.left < work.left) placed.left = work.left;
  if (placed.top < work.top) placed.top = work.top;
  placed.right = placed.left + width;
  placed.bottom = placed.top + height;
  SetScreenRect(placed);
}

void TForm::PrepareShow() {
  if (!FPositioned && FPosition == TPosition::DesktopCenter) CenterOnDesktop();
  FPositioned = true;
  if (OnShow) OnShow();
}

void TForm::Show() {
  if (Handle() == nullptr) return;
  if (Parent() != nullptr) {
    SetVisible(true);
    return;
  }
  PrepareShow();
  FVisible = true;
  ShowWindow(Handle(), SW_SHOW);
  BringToFront();
}

void TForm::Hide() {
  FVisible = false;
  if (Handle() != nullptr) ShowWindow(Handle(), SW_HIDE);
}

int TForm::ShowModal() {
  if (Handle() == nullptr) throw std::logic_error("ShowModal: the form's window is gone");
  if (FModal || IsWindowVisible(Handle())) throw std::logic_error("ShowModal: the form is shown already");
  FModalResult = mrNone;
  FCloseAgreed = false;
  {
    TModalScope modal(Handle(), FModal, FVisible);
    PrepareShow();
    FVisible = true;
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    for (;;) {
      MSG message;
      BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == -1) throw std::runtime_error("GetMessageW failed, Windows error " + std::to_string(GetLastError()));
      if (got == 0) {
        // The program is ending: leave the request for the loop outside, and close as cancelled.
        // OnCloseQuery is told, but cannot keep the form open.
        PostQuitMessage(static_cast<int>(message.wParam));
        FModalResult = mrCancel;
        CloseQuery();
        break;
      }
      if (OfferKeyToTargets(message)) {
        // handled: a hosted document moved or scrolled inside itself
      } else if (PressFocusedButton(message)) {
        // handled: Enter on a push button presses that button
      } else if (!IsDialogMessageW(Handle(), &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (HasPendingError()) {
        FModalResult = mrCancel;
        break;
      }
      if (FModalResult != mrNone) {
        if (FCloseAgreed || CloseQuery()) break;
        FModalResult = mrNone;
      }
    }
  }
  RethrowPendingError();
  return FModalResult;
}

bool TForm::PressFocusedButton(const MSG& message) {
  // The dialog manager presses the default button on Enter unless the focused button carries
  // the default style, which only a dialog window procedure moves along with the focus.
  if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(Handle(), focus) || !IsWindowEnabled(focus)) return false;
  const LRESULT code = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
  if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0) return false;
  SendMessageW(focus, BM_CLICK, 0, 0);
  return true;
}

void TForm::Close() {
  if (FModal) {
    // Asked now, in the state the form is in when the close is requested: a handler that is
    // still running (the wizard's install run pumps messages) may change that state before the
    // loop would look at the result.
    const int previous = std::exchange(FModalResult, mrCancel);  // OnCloseQuery sees how it closes
    if (!CloseQuery()) {
      FModalResult = previous;
      return;
    }
    SetModalResult(mrCancel);
    FCloseAgreed = true;
    return;
  }
  if (CloseQuery()) Hide();
}

void TForm::SetModalResult(int result) {
  FModalResult = result;
  FCloseAgreed = false;
  // Wake the loop, which looks at the result after every message.
  if (FModal && Handle() != nullptr) PostMessageW(Handle(), WM_NULL, 0, 0);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  return canClose;
}

void TForm::EmbedIn(TWinControl& parent) {
  if (Handle() == nullptr || parent.Handle() == nullptr) return;
  LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  SetWindowLongPtrW(Handle(), GWL_STYLE, style);
  LONG_PTR exStyle = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
  exStyle &= ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_APPWINDOW);
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle);
  ::SetParent(Handle(), parent.Handle());
  AdoptParent(parent);
  RECT client{};
  GetClientRect(parent.Handle(), &client);
  FBounds = {0, 0, DesignFromScreen(client.right), DesignFromScreen(client.bottom)};
  FVisible = true;
  SetWindowPos(Handle(), HWND_TOP, 0, 0, client.right, client.bottom, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

void TForm::FocusFirstControl() {
  HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  ::SetFocus(first != nullptr ? first : Handle());
}

bool TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return true;
    case DM_GETDEFID:
      if (DefaultButton != nullptr && DefaultButton->Handle() != nullptr) {
        result = MAKELRESULT(GetDlgCtrlID(DefaultButton->Handle()), DC_HASDEFID);
        return true;
      }
      return false;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Handle(), focus)) FLastFocus = focus;
        return false;
      }
      if (HIWORD(wParam) != 0) return false;  // minimized
      if (FLastFocus != nullptr && IsWindow(FLastFocus) && IsChild(Handle(), FLastFocus)) {
        ::SetFocus(FLastFocus);
      } else {
        FocusFirstControl();
      }
      return true;
    default:
      return TWinControl::HandleMessage(message, wParam, lParam, result);
  }
}

void TForm::HandleDialogKey(WORD id) {
  TButton* button = id == IDOK ? DefaultButton : id == IDCANCEL ? CancelButton : nullptr;
  if (button != nullptr && button->Handle() != nullptr && IsWindowEnabled(button->Handle()) &&
      IsWindowVisible(button->Handle())) {
    button->Click();
  }
}

}  // namespace ui
