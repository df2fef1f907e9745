#include "wizard/ui/Form.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "wizard/ui/Button.h"
#include "wizard/ui/Dpi.h"
#include "wizard/ui/KeyTargets.h"
#include "wizard/ui/PendingError.h"
#include "wizard/ui/ProgramIcon.h"

namespace ui {
namespace {

// Windows 8.1 and 10 (1703): older headers lack them.
constexpr UINT kDpiChanged = 0x02E0;       // WM_DPICHANGED
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

// Design pixels measured from a window at `dpi`, to the nearest.
int NearestDesign(int pixels, int dpi) { return MulDiv(pixels, kDesignDpi, dpi); }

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

// The state of a running modal loop; undone however the loop ends, error or not. A dialog without
// an owner belongs to the window that was active meanwhile.
class TModalScope {
 public:
  // `owner`: the window the form belongs to meanwhile; none keeps it on its own.
  TModalScope(HWND form, HWND owner, bool& modal, bool& visible)
      : FForm(form), FModal(modal), FVisible(visible), FPreviousActive(GetActiveWindow()), FDisabled(form) {
    FModal = true;
    if (owner != nullptr && owner != form && GetWindow(form, GW_OWNER) == nullptr) {
      SetWindowLongPtrW(form, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
      FOwned = true;
    }
  }
  ~TModalScope() {
    // Others first, so that Windows hands the activation back to one of ours, not to another program.
    FDisabled.Restore();
    ShowWindow(FForm, SW_HIDE);
    // The owner may go before this form does, which would take the form's window with it.
    if (FOwned) SetWindowLongPtrW(FForm, GWLP_HWNDPARENT, 0);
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
  bool FOwned = false;
};

}  // namespace

TForm::TForm(TBorderStyle border, unsigned borderIcons)
    : TWinControl(nullptr, TBounds{0, 0, 320, 240}, {}), FBorder(border) {
  FVisible = false;
  DWORD exStyle = 0;
  DWORD style = FrameStyle(border, borderIcons, exStyle);
  CreateOwnWindow(exStyle, style);
  if (border != TBorderStyle::None) SetWindowIcons();
}

TForm::~TForm() = default;

void TForm::SetClientSize(int width, int height) {
  FClientWidth = width;
  FClientHeight = height;
  FitToClientSize();
}

void TForm::FitToClientSize() {
  if (Handle() == nullptr || FClientWidth <= 0 || FClientHeight <= 0 || Parent() != nullptr) return;
  const int dpi = Dpi();
  const RECT frame = WindowRectAround(ScaleDesign(FClientWidth, dpi), ScaleDesign(FClientHeight, dpi),
                                      static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)),
                                      static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)), dpi);
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT window{};
  GetWindowRect(Handle(), &window);
  FBounds = {window.left, window.top, window.right - window.left, window.bottom - window.top};
}

int TForm::ClientWidth() const {
  RECT client{};
  if (Handle() != nullptr) GetClientRect(Handle(), &client);
  return NearestDesign(client.right, Dpi());
}

int TForm::ClientHeight() const {
  RECT client{};
  if (Handle() != nullptr) GetClientRect(Handle(), &client);
  return NearestDesign(client.bottom, Dpi());
}

void TForm::ChangeDpi(int dpi, const RECT* suggested) {
  if (Handle() == nullptr || Parent() != nullptr || dpi <= 0) return;
  FDpi = dpi;
  if (suggested != nullptr) {
    SetScreenRect(*suggested);
  } else {
    FitToClientSize();
  }
  if (FBorder != TBorderStyle::None) SetWindowIcons();
  DpiChanged();
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::SetWindowIcons() {
  const int dpi = Dpi();
  FBigIcon = ProgramIcon(SystemMetric(SM_CXICON, dpi));
  FSmallIcon = ProgramIcon(SystemMetric(SM_CXSMICON, dpi));
  // Without an icon of its own the window keeps its class's.
  if (FBigIcon) SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon.Get()));
  if (FSmallIcon) SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon.Get()));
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

int TForm::ShowModal(TForm* owner) {
  if (Handle() == nullptr) throw std::logic_error("ShowModal: the form's window is gone");
  if (FModal || IsWindowVisible(Handle())) throw std::logic_error("ShowModal: the form is shown already");
  FModalResult = mrNone;
  FCloseAgreed = false;
  {
    HWND ownerWindow = owner != nullptr ? owner->Handle() : nullptr;
    if (ownerWindow == nullptr && FBorder == TBorderStyle::Dialog) {
      HWND active = GetActiveWindow();
      if (active != nullptr && IsWindowVisible(active)) ownerWindow = active;
    }
    TModalScope modal(Handle(), ownerWindow, FModal, FVisible);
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
  FBounds = {0, 0, parent.Width(), parent.Height()};
  FVisible = true;
  RECT client{};
  GetClientRect(parent.Handle(), &client);
  SetWindowPos(Handle(), HWND_TOP, 0, 0, client.right, client.bottom, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  // Made at its own window's DPI, it takes its new parent's.
  DpiChanged();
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
    case kDpiChanged:
      ChangeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return true;
    case kGetDpiScaledSize: {
      // The size the window will have at the new DPI, so that the rectangle Windows suggests
      // holds the client area exactly.
      if (Parent() != nullptr || FClientWidth <= 0 || FClientHeight <= 0) return false;
      const int dpi = static_cast<int>(wParam);
      const RECT frame = WindowRectAround(ScaleDesign(FClientWidth, dpi), ScaleDesign(FClientHeight, dpi),
                                          static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)),
                                          static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)), dpi);
      auto* size = reinterpret_cast<SIZE*>(lParam);
      size->cx = frame.right - frame.left;
      size->cy = frame.bottom - frame.top;
      result = TRUE;
      return true;
    }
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
