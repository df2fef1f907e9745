#pragma once
// The system's web browser control, hosted in a window of ours: a small OLE container.
//
// The control is created, given our site (ui/BrowserSite.h) and activated in place inside this
// control's window, which it fills. It shows one local file: Navigate lets exactly one navigation
// through, and the event sink cancels every later one and every new window, since the browser
// runs inside an elevated installer. Script errors show no dialog (Silent).
//
// Needs OLE on the thread (OleInitialize), since in-place activation uses it. The control is
// closed (IOleObject::Close, then SetClientSite(nullptr)) when this object goes or when its window
// is destroyed with its parent, whichever comes first.
//
// Keys: while the focus is inside the document, the modal loop hands key messages to the
// control's active object first (IOleInPlaceActiveObject::TranslateAccelerator), so Tab, the
// arrows and PgDn work inside the page; while the focus is elsewhere on the same window, PgDn and
// PgUp scroll the document.

#include <exdisp.h>
#include <ole2.h>

#include <string>

#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "wizard/ui/KeyTargets.h"
#include "wizard/ui/WinControl.h"

namespace ui {

class TBrowserSite;
class TBrowserEvents;

class TWebBrowser : public TWinControl, public TKeyTarget {
 public:
  // Throws std::runtime_error naming the step and its HRESULT when the control cannot be created
  // or activated.
  TWebBrowser(TWinControl& parent, const TBounds& bounds);
  ~TWebBrowser() override;

  // Whether the system's HTML engine can show pages: the browser control alone comes up without
  // it (and then shows nothing). Asked once per program.
  static bool HtmlEngineAvailable();

  // Shows a local file, given by its path; false when the control refuses. Later navigations,
  // by this call or by the page, are cancelled.
  bool Navigate(const std::wstring& path);
  // The address the control shows; empty when none.
  std::wstring LocationURL() const;
  IWebBrowser2* Browser() const { return FBrowser.Get(); }
  int NavigationsCancelled() const;
  int WindowsCancelled() const;

  // The control follows this window's size.
  void FitToWindow();

  bool TranslateKey(const MSG& message) override;

 protected:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void CloseBrowser() noexcept;
  // Scrolls the shown page by about its visible height; false when there is no page.
  bool ScrollPage(bool down);

  TBrowserSite* FSite = nullptr;      // one reference, released by CloseBrowser
  TBrowserEvents* FEvents = nullptr;  // one reference, released by CloseBrowser
  ComPtr<IOleObject> FOleObject;
  ComPtr<IOleInPlaceObject> FInPlaceObject;
  ComPtr<IWebBrowser2> FBrowser;
  ComPtr<IConnectionPoint> FEventsConnection;
  DWORD FEventsCookie = 0;
  bool FNavigated = false;
};

}  // namespace ui
