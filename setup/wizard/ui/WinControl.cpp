/*
 * Gives controls a real window and keeps object and window in step. Windows of the layer's own
 * class send their messages through LayerWindowProcedure to HandleMessage; standard controls
 * report to their parent, which finds the child by its window handle and passes the report on. The
 * list FControls drives painting, hit-testing, DPI changes and the clean-up after destruction. A
 * child's bounds are kept in design pixels and scaled on their way to Windows. An object may
 * outlive its window: its handle is then null, and calls that would reach the window do nothing.
 */
#include "wizard/ui/WinControl.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/UserInterfaceStart.h"
#include "wizard/ui/Accessible.h"
#include "win32/GbkWide.h"
#include "wizard/ui/BusyCursor.h"
#include "wizard/ui/Dpi.h"
#include "wizard/ui/Fonts.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/GraphicControl.h"
#include "wizard/ui/PendingError.h"
#include "wizard/ui/ProgramIcon.h"
#include "wizard/ui/Timer.h"

namespace ui {
namespace {

constexpr wchar_t kWindowClass[] = L"SetupRuntimeWindow";

// The flag is set only after success, so a call that threw is followed by a fresh attempt. A class
// that already exists counts as registered.
void RegisterLayerClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // With CS_DBLCLKS the second press of a double-click arrives as WM_LBUTTONDBLCLK, which the
  // common handler does not treat as a press: a windowless control gets one Click for a
  // double-click.
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = LayerWindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = SharedProgramIcon(GetSystemMetrics(SM_CXICON));
  windowClass.hIconSm = SharedProgramIcon(GetSystemMetrics(SM_CXSMICON));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("RegisterClassExW failed, Windows error " + std::to_string(GetLastError()));
  }
  registered = true;
}

// Ids of standard controls, unique in the program rather than per parent: the dialog manager
// looks an id up through every window inside a form (the wizard's pages lie inside its page
// panel), so the same id on a page and on the frame would send Enter to the page's control.
// Below 100 lie IDOK, IDCANCEL and the like.
WORD NextControlId() {
  static WORD next = 100;
  const WORD id = next;
  // 0xFFF0 is the last id handed out; the one after it is 100 again, which keeps the counter from
  // overflowing into the reserved low ids.
  next = next >= 0xFFF0 ? 100 : static_cast<WORD>(next + 1);
  return id;
}

[[noreturn]] void ThrowCreateFailed(const wchar_t* className) {
  throw std::runtime_error("CreateWindowExW failed for " + wintext::ToGbk(className) + ", Windows error " +
                           std::to_string(GetLastError()));
}

}  // namespace

LRESULT CALLBACK LayerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // CreateOwnWindow passes `this` as the creation parameter. Storing the handle here, before
  // CreateWindowExW returns, lets handlers of WM_CREATE and the first WM_SIZE already use
  // Handle(). Messages that come before WM_NCCREATE find no control and get the default treatment.
  if (message == WM_NCCREATE) {
    auto* control = static_cast<TWinControl*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->FHandle.Reset(window);
  }
  auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // The last message a window receives. The link is cut first, so nothing can reach the control
  // through this window afterwards.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    control->WindowDestroyed();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    LRESULT result = 0;
    if (control->HandleMessage(message, wParam, lParam, result)) return result;
  } catch (...) {
    // The first error waits for the message loop; the message counts as handled, so that no
    // default action (closing, say) follows a half-done handler.
    KeepPendingError(std::current_exception());
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TWinControl::TWinControl(TWinControl* parent, const TBounds& bounds, std::string text)
    : TControl(parent, bounds, std::move(text)), FFontSpec(parent != nullptr ? parent->FontSpec() : DesignFontSpec()) {}

// The window goes while FControls is still intact, because its WM_NCDESTROY leads to
// WindowDestroyed, which walks that list. The derived part is already destroyed by then, so
// messages sent during this step reach this class's own virtual methods and not the overrides.
TWinControl::~TWinControl() {
  ReleaseAccessible(FAccessible);
  FHandle.Reset();
  // Controls that are still alive lost their windows with ours and must not come back.
  for (TControl* control : FControls) control->FParent = nullptr;
  for (TTimer* timer : FTimers) timer->FOwner = nullptr;
}

void TWinControl::CreateOwnWindow(DWORD exStyle, DWORD style) {
  PrepareUserInterface();
  RegisterLayerClass();
  HWND parentWindow = nullptr;
  if (Parent() != nullptr) {
    parentWindow = Parent()->Handle();
    if (parentWindow == nullptr) throw std::runtime_error("a control was made inside a window that is gone");
    style |= WS_CHILD | WS_CLIPSIBLINGS;
  }
  // A top-level window is created hidden whatever FVisible says, and has to be shown later.
  if (FVisible && Parent() != nullptr) style |= WS_VISIBLE;
  // A top-level window's bounds are screen pixels; a child's are design pixels in its parent.
  TBounds area = Parent() != nullptr ? ScaleDesign(FBounds, Dpi()) : FBounds;
  // The handle was already stored during WM_NCCREATE, so the return value serves only to detect
  // failure and to ask for the DPI. WS_CLIPCHILDREN keeps the background painting off the child
  // windows.
  HWND window = CreateWindowExW(exStyle, kWindowClass, wintext::ToWide(FText).c_str(), style | WS_CLIPCHILDREN,
                                area.Left, area.Top, area.Width, area.Height, parentWindow, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (window == nullptr) ThrowCreateFailed(kWindowClass);
  // A top-level window learns the DPI of the monitor Windows put it on; its controls, made
  // after it, are made at that DPI.
  if (Parent() == nullptr) FDpi = WindowDpi(window);
  // Sent after FDpi is known, since Font() picks the size by DPI.
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

// The window keeps its own class's procedure, so HandleMessage is not called for it. Its handle is
// stored only after creation: a notification it sends while being created finds no matching child
// in the parent and is dropped.
void TWinControl::CreateSystemWindow(const wchar_t* className, DWORD exStyle, DWORD style) {
  if (Parent() == nullptr || Parent()->Handle() == nullptr) {
    throw std::runtime_error("a standard control needs a parent window");
  }
  if (FVisible) style |= WS_VISIBLE;
  TBounds area = ScaleDesign(FBounds, Dpi());
  // For a child window the menu parameter of CreateWindowExW carries the control id.
  WORD id = NextControlId();
  HWND window = CreateWindowExW(exStyle, className, wintext::ToWide(FText).c_str(), style | WS_CHILD | WS_CLIPSIBLINGS,
                                area.Left, area.Top, area.Width, area.Height, Parent()->Handle(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) ThrowCreateFailed(className);
  FHandle.Reset(window);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

void TWinControl::InsertControl(TControl* control) { FControls.push_back(control); }

// Also forgets the control as pressed or hovered, or the next mouse message would call into a
// freed object.
void TWinControl::RemoveControl(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  if (FPressed == control) FPressed = nullptr;
  if (FHovered == control) FHovered = nullptr;
}

// The control goes to the end of the new list, so it counts as the newest there, even when it is
// adopted again by the parent it already has.
void TWinControl::AdoptParent(TWinControl& parent) {
  if (FParent != nullptr) FParent->RemoveControl(this);
  FParent = &parent;
  parent.InsertControl(this);
}

void TWinControl::InsertTimer(TTimer* timer) { FTimers.push_back(timer); }

void TWinControl::RemoveTimer(TTimer* timer) {
  FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), timer), FTimers.end());
}

// Gives the handle up without destroying it, as Windows is already doing that. The walk is needed
// for standard controls, whose own WM_NCDESTROY never comes through this layer; children of the
// layer's class have usually been cleared by theirs before.
void TWinControl::WindowDestroyed() {
  (void)FHandle.Release();
  ReleaseAccessible(FAccessible);
  for (TControl* control : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->WindowDestroyed();
  }
}

// The bounds are stored even without a window. SetWindowPos sends WM_SIZE before it returns, so a
// derived class lays out its content during this call.
void TWinControl::SetBounds(const TBounds& bounds) {
  TControl::SetBounds(bounds);
  if (Handle() == nullptr) return;
  TBounds area = ScaleDesign(bounds, Dpi());
  SetWindowPos(Handle(), nullptr, area.Left, area.Top, area.Width, area.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  // SW_SHOWNA shows the window without activating it, so revealing a control does not move the
  // focus.
  if (Handle() != nullptr) ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetText(const std::string& text) {
  TControl::SetText(text);
  if (Handle() != nullptr) SetWindowTextW(Handle(), wintext::ToWide(text).c_str());
}

bool TWinControl::Enabled() const { return Handle() != nullptr && IsWindowEnabled(Handle()); }

void TWinControl::SetEnabled(bool enabled) {
  if (Handle() != nullptr) EnableWindow(Handle(), enabled ? TRUE : FALSE);
}

HFONT TWinControl::Font() const { return GetFont(FFontSpec, Dpi()); }

// Controls already inside keep their font, because each copied its parent's specification when it
// was constructed.
void TWinControl::SetFont(const TFontSpec& font) {
  FFontSpec = font;
  if (Handle() != nullptr) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
}

void TWinControl::DpiChanged() {
  if (Handle() == nullptr) return;
  // A top-level window is placed by its form (the rectangle Windows suggests, or its client size).
  if (Parent() != nullptr) {
    const TBounds area = ScaleDesign(FBounds, Dpi());
    SetWindowPos(Handle(), nullptr, area.Left, area.Top, area.Width, area.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (TakesFontAtNewDpi()) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  // A copy: a control's new layout may not add or remove controls, but the walk must not depend on it.
  const std::vector<TControl*> controls = FControls;
  for (TControl* control : controls) control->DpiChanged();
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TWinControl::SetColor(COLORREF color) {
  FColor = color;
  // No brush is kept for CLR_INVALID: BackgroundBrush then returns the system's brush, which is
  // shared and must not be deleted by an owner such as FColorBrush.
  FColorBrush.Reset(color == CLR_INVALID ? nullptr : CreateSolidBrush(color));
  Invalidate();
}

HBRUSH TWinControl::BackgroundBrush() const {
  return FColorBrush ? FColorBrush.Get() : GetSysColorBrush(COLOR_BTNFACE);
}

void TWinControl::SetFocus() {
  if (Handle() == nullptr) return;
  TForm* form = ParentForm(*this);
  if (form != nullptr && form != this) {
    // The form hands the focus to this control whenever it is activated, also when it is not
    // shown yet (its activation would otherwise focus its first control).
    form->RememberFocus(Handle());
    if (form->Handle() == nullptr || !IsWindowVisible(form->Handle())) return;
  }
  ::SetFocus(Handle());
}

bool TWinControl::Focused() const { return Handle() != nullptr && GetFocus() == Handle(); }

void TWinControl::Invalidate() {
  if (Handle() != nullptr) InvalidateRect(Handle(), nullptr, FALSE);
}

void TWinControl::Update() {
  if (Handle() != nullptr) UpdateWindow(Handle());
}

void TWinControl::BringToFront() {
  if (Handle() != nullptr) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TWinControl::PaintTo(HDC dc) {
  if (Handle() == nullptr) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  PaintArea(dc, client);
}

// OnPaint and each windowless control draw inside a saved state, so a font, colour or clip region
// one of them sets does not leak into the next. Controls outside `area` are skipped. The loop
// walks the live list, so Paint must not add or remove controls.
void TWinControl::PaintArea(HDC dc, const RECT& area) {
  FillRect(dc, &area, BackgroundBrush());
  PaintWindow(dc);
  if (OnPaint) {
    SavedDcState saved(dc);
    OnPaint(dc);
  }
  for (TControl* control : FControls) {
    auto* graphic = dynamic_cast<TGraphicControl*>(control);
    if (graphic == nullptr || !graphic->Visible()) continue;
    RECT bounds = graphic->PixelArea();
    RECT overlap{};
    if (!IntersectRect(&overlap, &bounds, &area)) continue;
    SavedDcState saved(dc);
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    graphic->Paint(dc);
  }
}

// The buffer is only as large as the invalid area. Shifting its origin lets painting code keep
// client coordinates: with an area starting at (100, 40), the point (110, 50) lands on buffer
// pixel (10, 10). BitBlt reads through the same shift, hence the equal source and target corners.
// Without a bitmap, painting goes straight to the window.
void TWinControl::PaintBuffered(HDC dc, const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  UniqueMemoryDc buffer(CreateCompatibleDC(dc));
  UniqueBitmap surface(buffer ? CreateCompatibleBitmap(dc, width, height) : nullptr);
  if (!surface) {
    PaintArea(dc, area);
    return;
  }
  // Declared after the bitmap and the device context, so it is destroyed before them and the
  // bitmap is no longer selected when it is deleted.
  SelectedObject selected(buffer.Get(), surface.Get());
  SetViewportOrgEx(buffer.Get(), -area.left, -area.top, nullptr);
  PaintArea(buffer.Get(), area);
  BitBlt(dc, area.left, area.top, width, height, buffer.Get(), area.left, area.top, SRCCOPY);
}

// Searches backwards because later controls are painted over earlier ones: where two overlap, the
// one seen on top gets the mouse.
TGraphicControl* TWinControl::GraphicControlAt(int x, int y) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    auto* graphic = dynamic_cast<TGraphicControl*>(*it);
    if (graphic == nullptr || !graphic->Visible()) continue;
    RECT area = graphic->PixelArea();
    POINT point{x, y};
    if (PtInRect(&area, point)) return graphic;
  }
  return nullptr;
}

// Looks at direct children only, since a standard control reports to its immediate parent.
TWinControl* TWinControl::ChildWindow(HWND window) const {
  if (window == nullptr) return nullptr;
  for (TControl* control : FControls) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (windowed != nullptr && windowed->Handle() == window) return windowed;
  }
  return nullptr;
}

bool TWinControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  return HandleCommonMessage(message, wParam, lParam, result);
}

bool TWinControl::HandleCommonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND:
      result = 1;  // WM_PAINT covers everything
      return true;
    case WM_PAINT: {
      PaintScope paint(Handle());
      PaintBuffered(paint.Dc(), paint.Area());
      return true;
    }
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(wParam));
      return true;
    case WM_GETOBJECT:
      return AnswerGetObject(wParam, lParam, result);
    case WM_UPDATEUISTATE:
      // Focus rectangles and access-key lines came or went: painted labels show them too.
      InvalidateRect(Handle(), nullptr, FALSE);
      return false;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      // A control's notification carries its window handle in lParam. Enter and Esc from the
      // dialog manager may come without one, and are then told apart by their id.
      if (TWinControl* child = ChildWindow(reinterpret_cast<HWND>(lParam))) {
        child->HandleCommand(HIWORD(wParam));
      } else if (id == IDOK || id == IDCANCEL) {
        HandleDialogKey(id);
      }
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      TWinControl* child = ChildWindow(header->hwndFrom);
      return child != nullptr && child->HandleNotify(*header, result);
    }
    case WM_TIMER:
      for (TTimer* timer : FTimers) {
        if (timer->Id() == wParam) {
          timer->Fire();
          // The walk must end here: the handler may have added or removed timers, which would
          // invalidate the iterator.
          break;
        }
      }
      return true;
    case WM_MOUSEMOVE:
      if (!FTrackingLeave) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
        FTrackingLeave = TrackMouseEvent(&track) != FALSE;
      }
      // The casts to short keep the sign: a pointer ten pixels left of the window arrives as
      // 0xFFF6 and has to become -10, not 65526.
      MouseMovedTo(GraphicControlAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
      return false;
    case WM_MOUSELEAVE:
      FTrackingLeave = false;
      MouseMovedTo(nullptr);
      return false;
    case WM_SETCURSOR: {
      // Windows asks the parent first, also for the cursor over a child control.
      if (CursorBusy() && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
      }
      // The cursor over a child window is left to that child. The message carries no position, so
      // the pointer is asked for and converted to client coordinates.
      if (reinterpret_cast<HWND>(wParam) != Handle() || LOWORD(lParam) != HTCLIENT) return false;
      POINT point{};
      if (!GetCursorPos(&point) || !ScreenToClient(Handle(), &point)) return false;
      TGraphicControl* control = GraphicControlAt(point.x, point.y);
      if (control == nullptr || !control->HandCursor) return false;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      result = TRUE;
      return true;
    }
    case WM_LBUTTONDOWN:
      FPressed = GraphicControlAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return false;
    case WM_LBUTTONUP: {
      // A click needs press and release on the same control; sliding off before the release
      // cancels it. FPressed is cleared before Click, because the handler may free the control.
      TGraphicControl* pressed = std::exchange(FPressed, nullptr);
      if (pressed != nullptr &&
          pressed == GraphicControlAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) {
        pressed->Click();
      }
      return false;
    }
    default:
      return false;
  }
}

bool TWinControl::AnswerGetObject(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The qualifier selects the free function; the plain name would find this method again and not
  // the function.
  return ui::AnswerGetObject(*this, wParam, lParam, FAccessible, result);
}

void TWinControl::MouseMovedTo(TGraphicControl* control) {
  if (control == FHovered) return;
  // FHovered changes before the leave handler runs. If that handler frees the new control,
  // RemoveControl sets FHovered to null and the comparison below fails, so the freed pointer is
  // never followed.
  TGraphicControl* left = std::exchange(FHovered, control);
  if (left != nullptr && left->OnMouseLeave) left->OnMouseLeave();
  // The handler may have changed what is hovered (or freed controls); only a control still
  // under the pointer is told that the pointer came.
  if (control != nullptr && FHovered == control && control->OnMouseEnter) control->OnMouseEnter();
}

void TWinControl::HandleCommand(WORD) {}

bool TWinControl::HandleNotify(const NMHDR&, LRESULT&) { return false; }

// Passes the key up the parents until an override takes it; at the top it is dropped.
void TWinControl::HandleDialogKey(WORD id) {
  if (Parent() != nullptr) Parent()->HandleDialogKey(id);
}

void TWinControl::PaintWindow(HDC) {}

// The walk starts at the control itself, so a form without an outer form returns itself. A later
// match replaces an earlier one, which leaves the outermost.
TForm* ParentForm(TControl& control) {
  TForm* outermost = nullptr;
  for (TControl* current = &control; current != nullptr; current = current->Parent()) {
    if (auto* form = dynamic_cast<TForm*>(current)) outermost = form;
  }
  return outermost;
}

}  // namespace ui
