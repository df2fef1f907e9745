#pragma once
// A form: a top-level window holding controls, shown by its caller and freed by its caller.
//
// A form is made hidden. Show() shows it beside others; ShowModal() shows it, disables the other
// windows of the program and runs a message loop of its own until ModalResult is set (a button
// with a modal result, SetModalResult, Close, the close box, Alt+F4, WM_QUIT) and OnCloseQuery
// agrees, then hides it again and returns the result.
//
// Closing only ever hides a form; its window lives until the object goes. A form can also be put
// inside another window without border (EmbedIn), as the wizard's pages are.
//
// A form lays itself out at the DPI of the monitor it is on, and again when Windows moves it to a
// monitor of another DPI (WM_DPICHANGED): its client size and every control inside follow, and
// the window takes the rectangle Windows suggests. A modal dialog (border style Dialog) belongs to
// the window that was active when it was shown (or the form ShowModal names), so that it keeps
// above that window and has no taskbar button of its own.

#include <windows.h>

#include <functional>
#include <string>

#include "win32/GdiObjects.h"
#include "wizard/ui/WinControl.h"

namespace ui {

// The modal results of the standard buttons; a form's ModalResult is mrNone while it runs.
enum TModalResult : int {
  mrNone = 0,
  mrOk = IDOK,
  mrCancel = IDCANCEL,
  mrAbort = IDABORT,
  mrRetry = IDRETRY,
  mrIgnore = IDIGNORE,
  mrYes = IDYES,
  mrNo = IDNO,
};

enum class TBorderStyle {
  None,      // no frame, no caption
  Single,    // fixed frame with caption
  Sizeable,  // the default: sizing frame with caption
  Dialog,    // dialog frame with caption and close box only
};

// Buttons in the caption; only the system menu (close box) for dialog frames.
enum TBorderIcons : unsigned {
  biSystemMenu = 1,
  biMinimize = 2,
  biMaximize = 4,
};

enum class TPosition {
  Designed,       // where it was placed
  DesktopCenter,  // centred on the desktop's work area when first shown
};

class TButton;

class TForm : public TWinControl {
 public:
  explicit TForm(TBorderStyle border = TBorderStyle::Sizeable,
                 unsigned borderIcons = biSystemMenu | biMinimize | biMaximize);
  ~TForm() override;

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption) { SetText(caption); }

  // Size of the client area in design pixels; the frame is added around it (at the form's DPI,
  // and again whenever that changes).
  void SetClientSize(int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  // Window rectangle in screen pixels (for windows that cover a given area of the screen).
  void SetScreenRect(const RECT& rect);
  void SetPosition(TPosition position) { FPosition = position; }
  // Centres the window on the work area of the primary monitor.
  void CenterOnDesktop();

  void Show();
  void Hide();
  // Throws std::logic_error when the form is shown already. Rethrows an error raised by a
  // handler while the loop ran (ui/PendingError.h), after the form is hidden again. While it
  // runs the form belongs to `owner` (a dialog without one, to the window that was active).
  int ShowModal(TForm* owner = nullptr);
  bool Modal() const { return FModal; }
  // Asks OnCloseQuery at once; when it agrees, a modal form's loop ends with mrCancel (without
  // asking again) and a form that is not modal is hidden.
  void Close();
  int ModalResult() const { return FModalResult; }
  // Modal: the loop ends with this result once OnCloseQuery agrees.
  void SetModalResult(int result);

  // The control (a window inside this form) that gets the focus when the form is activated.
  void RememberFocus(HWND control) { FLastFocus = control; }

  // Puts the form inside `parent` without frame, filling its client area, and shows it; from
  // then on it has the DPI of the parent's window.
  void EmbedIn(TWinControl& parent);

  // A top-level form is now shown at `dpi`: the window takes `suggested` (screen pixels) when
  // given, else the size of its client area at that DPI, and every control is laid out again.
  // WM_DPICHANGED comes here.
  void ChangeDpi(int dpi, const RECT* suggested);

  // Raised before the form becomes visible.
  std::function<void()> OnShow;
  // Asked before the form closes; set canClose to false to keep it open. ModalResult tells how
  // a modal form is being closed.
  std::function<void(bool& canClose)> OnCloseQuery;

  // The buttons that Enter and Esc press (also set by TButton::SetDefault / SetCancel).
  TButton* DefaultButton = nullptr;
  TButton* CancelButton = nullptr;

 protected:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void HandleDialogKey(WORD id) override;

 private:
  bool CloseQuery();
  void FitToClientSize();
  void SetWindowIcons();
  // Enter on a focused push button presses that button; true when the key was taken.
  bool PressFocusedButton(const MSG& message);
  void PrepareShow();
  void FocusFirstControl();

  TBorderStyle FBorder;
  int FClientWidth = 0;  // design pixels; 0 until SetClientSize
  int FClientHeight = 0;
  UniqueIcon FBigIcon;
  UniqueIcon FSmallIcon;
  TPosition FPosition = TPosition::Designed;
  bool FPositioned = false;
  bool FModal = false;
  int FModalResult = mrNone;
  bool FCloseAgreed = false;  // Close() has asked OnCloseQuery for the result being set
  HWND FLastFocus = nullptr;
};

}  // namespace ui
