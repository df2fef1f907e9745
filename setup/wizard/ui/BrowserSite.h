#pragma once
// The two COM objects through which the hosted web browser talks to its container: the site
// (client site, in-place site and in-place frame in one object, enough for the control to
// activate inside a window of ours) and the sink of its events, which lets the first navigation
// through and cancels every later one.
//
// Both are reference counted as COM wants; TWebBrowser holds one reference of each and detaches
// them when it closes the control, after which they answer without touching the browser object.

#include <windows.h>
#include <ole2.h>
#include <oleidl.h>

#include "win32/Handles.h"
#include "win32/ComObjects.h"

namespace ui {

class TWebBrowser;

// COM objects are freed by their own Release, never through an interface pointer, so the
// interfaces' lack of a virtual destructor is by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class TBrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  TBrowserSite(HWND window, TWebBrowser* owner) : FWindow(window), FOwner(owner) {}
  TBrowserSite(const TBrowserSite&) = delete;
  TBrowserSite& operator=(const TBrowserSite&) = delete;

  // The browser window is going: the site forgets it and its owner.
  void Detach();
  // The control's active object, as it reported it through SetActiveObject; null when none.
  IOleInPlaceActiveObject* ActiveObject() const { return FActiveObject.Get(); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override;
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override;
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
  // IOleWindow (through both the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() override;
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) override;
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override;
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;
  // IOleInPlaceUIWindow
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT border) override;
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* activeObject, LPCOLESTR name) override;
  // IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) override;
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, WORD id) override;

 private:
  ~TBrowserSite() = default;

  LONG FReferences = 1;
  HWND FWindow;
  TWebBrowser* FOwner;
  ComPtr<IOleInPlaceActiveObject> FActiveObject;
};

// The sink of DWebBrowserEvents2. The browser runs inside an elevated installer: it shows the
// package's file and nothing else, so a link, a script's redirect or a new window is cancelled.
class TBrowserEvents final : public IDispatch {
 public:
  TBrowserEvents() = default;
  TBrowserEvents(const TBrowserEvents&) = delete;
  TBrowserEvents& operator=(const TBrowserEvents&) = delete;

  // Lets the next BeforeNavigate2 through (the container's own navigation).
  void AllowOneNavigation() { FAllowed = 1; }
  void ForbidNavigation() { FAllowed = 0; }
  int NavigationsLetThrough() const { return FLetThrough; }
  int NavigationsCancelled() const { return FCancelled; }
  int WindowsCancelled() const { return FWindowsCancelled; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

 private:
  ~TBrowserEvents() = default;

  LONG FReferences = 1;
  int FAllowed = 0;
  int FLetThrough = 0;
  int FCancelled = 0;
  int FWindowsCancelled = 0;
};

#pragma GCC diagnostic pop

}  // namespace ui
