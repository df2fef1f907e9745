#pragma once
// A control with a window of its own.
//
// Two kinds: windows of this layer's own class (forms, panels), whose messages reach
// HandleMessage through one window procedure that never lets an exception out (ui/PendingError.h);
// and standard Windows controls (buttons, combo boxes, progress bars), which report to their
// parent, and the parent passes the report on to HandleCommand / HandleNotify.
//
// A window of the layer's own class paints itself double-buffered: its background colour, then
// PaintWindow, then OnPaint, then its windowless controls in creation order.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "wizard/ui/Control.h"
#include "wizard/ui/Fonts.h"
#include "win32/GdiObjects.h"

namespace ui {

class TAccessibleObject;
class TGraphicControl;
class TTimer;

// The window procedure of the layer's own window class.
LRESULT CALLBACK LayerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  // Null once the window is gone (its parent's window was destroyed first).
  HWND Handle() const { return FHandle.Get(); }

  void SetBounds(const TBounds& bounds) override;
  void SetVisible(bool visible) override;
  void SetText(const std::string& text) override;

  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Controls created later inside this one take its font.
  const TFontSpec& FontSpec() const { return FFontSpec; }
  // The font at the control's DPI.
  HFONT Font() const;
  void SetFont(const TFontSpec& font);
  // Place, size and font at Dpi() again, then the same for every control inside.
  void DpiChanged() override;
  // Background of a window of the layer's own class; CLR_INVALID stands for the system's
  // button-face colour.
  COLORREF Color() const { return FColor; }
  void SetColor(COLORREF color);

  void SetFocus();
  bool Focused() const;
  void Invalidate();
  // Paints the invalid part at once.
  void Update();
  void BringToFront();

  // In creation order: painting order of the windowless ones, tab order of the windowed ones.
  const std::vector<TControl*>& Controls() const { return FControls; }

  // Raised while painting, after the background and before the windowless controls.
  std::function<void(HDC dc)> OnPaint;

  // Paints the client area as WM_PAINT would, onto any device context (WM_PRINTCLIENT does this).
  void PaintTo(HDC dc);

  // WM_GETOBJECT: what screen readers read of this window (ui/Accessible.h). True when the layer
  // answers, with the answer in `result`.
  bool AnswerGetObject(WPARAM wParam, LPARAM lParam, LRESULT& result);

 protected:
  TWinControl(TWinControl* parent, const TBounds& bounds, std::string text);

  // Makes a window of the layer's own class; a child when the control has a parent. Throws
  // std::runtime_error when Windows refuses.
  void CreateOwnWindow(DWORD exStyle, DWORD style);
  // Makes a standard Windows control as a child of the parent. Throws std::runtime_error.
  void CreateSystemWindow(const wchar_t* className, DWORD exStyle, DWORD style);
  // The window procedure's handler for windows of the layer's own class. Returns true when the
  // message was handled, with its result in `result`; false passes it to DefWindowProc.
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // A WM_COMMAND notification (BN_CLICKED, CBN_SELCHANGE...) of this standard control.
  virtual void HandleCommand(WORD notification);
  // A WM_NOTIFY notification of this standard control.
  virtual bool HandleNotify(const NMHDR& header, LRESULT& result);
  // Enter (IDOK) and Esc (IDCANCEL) as the dialog manager reports them to a form.
  virtual void HandleDialogKey(WORD id);
  // Painting of the layer's own windows between the background and OnPaint.
  virtual void PaintWindow(HDC dc);
  // Whether DpiChanged hands the window its font at the new DPI (a control whose text carries
  // fonts of its own, an RTF document, keeps them).
  virtual bool TakesFontAtNewDpi() const { return true; }
  // Moves the control into `parent`'s list (the window itself is moved by the caller).
  void AdoptParent(TWinControl& parent);

 private:
  friend class TControl;
  friend class TTimer;
  friend LRESULT CALLBACK LayerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void InsertTimer(TTimer* timer);
  void RemoveTimer(TTimer* timer);
  // The window is gone: forget its handle and those of the windowed controls inside it.
  void WindowDestroyed();
  bool HandleCommonMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void PaintArea(HDC dc, const RECT& area);
  void PaintBuffered(HDC dc, const RECT& area);
  TGraphicControl* GraphicControlAt(int x, int y) const;
  TWinControl* ChildWindow(HWND window) const;
  HBRUSH BackgroundBrush() const;

  UniqueWindow FHandle;
  TFontSpec FFontSpec;
  COLORREF FColor = CLR_INVALID;
  UniqueBrush FColorBrush;
  std::vector<TControl*> FControls;
  std::vector<TTimer*> FTimers;
  TAccessibleObject* FAccessible = nullptr;
  TGraphicControl* FPressed = nullptr;
  // The windowless control under the mouse pointer, and whether Windows reports the pointer
  // leaving this window (TrackMouseEvent asks for one report at a time).
  TGraphicControl* FHovered = nullptr;
  bool FTrackingLeave = false;
  void MouseMovedTo(TGraphicControl* control);
};

// The form (the outermost TForm) that a control lies on; null when there is none.
class TForm;
TForm* ParentForm(TControl& control);

}  // namespace ui
