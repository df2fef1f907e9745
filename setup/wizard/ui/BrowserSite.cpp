#include "wizard/ui/BrowserSite.h"

#include <exdisp.h>
#include <exdispid.h>

#include "wizard/ui/WebBrowser.h"

namespace ui {
namespace {

// Sets the by-reference Boolean argument at `index` (arguments arrive last first) to true.
bool SetCancelArgument(DISPPARAMS* parameters, UINT index) {
  if (parameters == nullptr || index >= parameters->cArgs) return false;
  VARIANT& argument = parameters->rgvarg[index];
  if (argument.vt != (VT_BYREF | VT_BOOL) || argument.pboolVal == nullptr) return false;
  *argument.pboolVal = VARIANT_TRUE;
  return true;
}

}  // namespace

// ---- TBrowserSite ----

void TBrowserSite::Detach() {
  FWindow = nullptr;
  FOwner = nullptr;
  FActiveObject.Reset();
}

HRESULT STDMETHODCALLTYPE TBrowserSite::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
    *object = static_cast<IOleInPlaceFrame*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE TBrowserSite::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&FReferences)); }

ULONG STDMETHODCALLTYPE TBrowserSite::Release() {
  const LONG left = InterlockedDecrement(&FReferences);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TBrowserSite::SaveObject() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TBrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TBrowserSite::GetContainer(IOleContainer** container) {
  if (container != nullptr) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE TBrowserSite::ShowObject() { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TBrowserSite::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = FWindow;
  return FWindow != nullptr ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE TBrowserSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TBrowserSite::CanInPlaceActivate() { return FWindow != nullptr ? S_OK : S_FALSE; }
HRESULT STDMETHODCALLTYPE TBrowserSite::OnInPlaceActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::OnUIActivate() { return S_OK; }

HRESULT STDMETHODCALLTYPE TBrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                         LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
  if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || frameInfo == nullptr) {
    return E_POINTER;
  }
  *frame = static_cast<IOleInPlaceFrame*>(this);
  AddRef();
  *document = nullptr;  // no document window of its own: the frame serves
  RECT client{};
  if (FWindow != nullptr) GetClientRect(FWindow, &client);
  *position = client;
  *clip = client;
  frameInfo->fMDIApp = FALSE;
  frameInfo->hwndFrame = FWindow != nullptr ? GetAncestor(FWindow, GA_ROOT) : nullptr;
  frameInfo->haccel = nullptr;
  frameInfo->cAccelEntries = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TBrowserSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TBrowserSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::DiscardUndoState() { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::DeactivateAndUndo() { return S_OK; }

HRESULT STDMETHODCALLTYPE TBrowserSite::OnPosRectChange(LPCRECT) {
  // The control keeps filling our window, whatever size it asks for.
  if (FOwner != nullptr) FOwner->FitToWindow();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TBrowserSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT STDMETHODCALLTYPE TBrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT STDMETHODCALLTYPE TBrowserSite::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

HRESULT STDMETHODCALLTYPE TBrowserSite::SetActiveObject(IOleInPlaceActiveObject* activeObject, LPCOLESTR) {
  FActiveObject.Reset();
  if (activeObject != nullptr && FWindow != nullptr) {
    activeObject->AddRef();
    *FActiveObject.Receive() = activeObject;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TBrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TBrowserSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TBrowserSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::EnableModeless(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE TBrowserSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

// ---- TBrowserEvents ----

HRESULT STDMETHODCALLTYPE TBrowserEvents::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE TBrowserEvents::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&FReferences)); }

ULONG STDMETHODCALLTYPE TBrowserEvents::Release() {
  const LONG left = InterlockedDecrement(&FReferences);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE TBrowserEvents::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TBrowserEvents::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TBrowserEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TBrowserEvents::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*,
                                                 EXCEPINFO*, UINT*) {
  switch (id) {
    case DISPID_BEFORENAVIGATE2:  // (frame, URL, flags, target, post data, headers, Cancel)
      if (FAllowed > 0) {
        --FAllowed;
        ++FLetThrough;
      } else if (SetCancelArgument(parameters, 0)) {
        ++FCancelled;
      }
      return S_OK;
    case DISPID_NEWWINDOW2:  // (new window, Cancel)
      if (SetCancelArgument(parameters, 0)) ++FWindowsCancelled;
      return S_OK;
    case DISPID_NEWWINDOW3:  // (new window, Cancel, flags, referring URL, URL)
      if (SetCancelArgument(parameters, 3)) ++FWindowsCancelled;
      return S_OK;
    default:
      return S_OK;
  }
}

}  // namespace ui
