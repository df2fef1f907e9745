/*
 * Hosts the system's browser control in a window of this layer. The constructor makes the window,
 * creates the OLE object, gives it a site, activates it in place and connects the event sink;
 * CloseBrowser undoes all that after a failed construction, on WM_DESTROY or from the destructor.
 * Navigate opens the sink for one navigation, while TranslateKey hands keys to the active object
 * or scrolls the document. Since the control can be closed while this object lives on, methods
 * test their pointers before using them.
 */
#include "wizard/ui/WebBrowser.h"

#include <mshtml.h>
#include <ocidl.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "wizard/ui/BrowserSite.h"

namespace ui {
namespace {

// CLSID_HTMLDocument, the HTML engine's document object.
constexpr CLSID kHtmlDocumentClass = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// The cast to unsigned makes %08lX print the plain bit pattern: E_FAIL gives "0x80004005", ten
// characters and a terminator, which fits the buffer.
[[noreturn]] void ThrowFailed(const char* step, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  throw std::runtime_error(std::string("web browser control: ") + step + " failed, " + code);
}

}  // namespace

bool TWebBrowser::HtmlEngineAvailable() {
  // The first answer is kept, a failure too, so COM must be initialised on the thread before the
  // first call. The probe document is released when the lambda returns.
  static const bool available = [] {
    ComPtr<IUnknown> document;
    return SUCCEEDED(CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      document.ReceiveVoid()));
  }();
  return available;
}

TWebBrowser::TWebBrowser(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  CreateOwnWindow(WS_EX_CONTROLPARENT, 0);
  // A constructor that throws gets no destructor call, so the catch block has to close whatever
  // was already made.
  try {
    HRESULT result = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      FOleObject.ReceiveVoid());
    if (FAILED(result)) ThrowFailed("CoCreateInstance", result);
    FSite = new TBrowserSite(Handle(), this);
    // The site must be set before DoVerb, because in-place activation asks it for the window to
    // live in.
    result = FOleObject->SetClientSite(static_cast<IOleClientSite*>(FSite));
    if (FAILED(result)) ThrowFailed("SetClientSite", result);
    OleSetContainedObject(FOleObject.Get(), TRUE);
    RECT client{};
    GetClientRect(Handle(), &client);
    result = FOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(FSite), 0, Handle(),
                                &client);
    if (FAILED(result)) ThrowFailed("in-place activation", result);
    result = FOleObject->QueryInterface(IID_IOleInPlaceObject, FInPlaceObject.ReceiveVoid());
    if (FAILED(result)) ThrowFailed("IOleInPlaceObject", result);
    result = FOleObject->QueryInterface(IID_IWebBrowser2, FBrowser.ReceiveVoid());
    if (FAILED(result)) ThrowFailed("IWebBrowser2", result);
    FBrowser->put_Silent(VARIANT_TRUE);
    // Without the sink a link could leave the package's file: no sink, no browser.
    ComPtr<IConnectionPointContainer> points;
    result = FOleObject->QueryInterface(IID_IConnectionPointContainer, points.ReceiveVoid());
    if (SUCCEEDED(result)) result = points->FindConnectionPoint(DIID_DWebBrowserEvents2, FEventsConnection.Receive());
    if (FAILED(result)) ThrowFailed("the navigation events", result);
    FEvents = new TBrowserEvents();
    result = FEventsConnection->Advise(static_cast<IDispatch*>(FEvents), &FEventsCookie);
    if (FAILED(result)) ThrowFailed("Advise", result);
    FitToWindow();
  } catch (...) {
    CloseBrowser();
    throw;
  }
  // Registered last, so that a failed construction leaves no dangling key target.
  AddKeyTarget(this);
}

TWebBrowser::~TWebBrowser() {
  RemoveKeyTarget(this);
  CloseBrowser();
}

// May run twice, on WM_DESTROY and again in the destructor: each step clears its field, and the
// second run finds nothing to do. Unadvise needs the connection point, so it comes before the
// Reset; the site is released only after the object has let go of it.
void TWebBrowser::CloseBrowser() noexcept {
  if (FEventsConnection && FEventsCookie != 0) FEventsConnection->Unadvise(FEventsCookie);
  FEventsCookie = 0;
  FEventsConnection.Reset();
  FInPlaceObject.Reset();
  FBrowser.Reset();
  if (FOleObject) {
    FOleObject->Close(OLECLOSE_NOSAVE);
    FOleObject->SetClientSite(nullptr);
    FOleObject.Reset();
  }
  if (FSite != nullptr) {
    FSite->Detach();
    FSite->Release();
    FSite = nullptr;
  }
  if (FEvents != nullptr) {
    FEvents->Release();
    FEvents = nullptr;
  }
}

bool TWebBrowser::Navigate(const std::wstring& path) {
  if (!FBrowser || FEvents == nullptr || FNavigated) return false;
  // Set before the outcome is known and never cleared, so a refused navigation also uses up the
  // single try.
  FNavigated = true;
  // The sink must be open before the call, since the navigation event can arrive while Navigate is
  // still running. On failure the unused permission is withdrawn, or a later navigation could take
  // it.
  FEvents->AllowOneNavigation();
  const Bstr address(path);
  Variant none;
  const HRESULT result = FBrowser->Navigate(address.Get(), none.Get(), none.Get(), none.Get(), none.Get());
  if (FAILED(result)) FEvents->ForbidNavigation();
  return SUCCEEDED(result);
}

std::wstring TWebBrowser::LocationURL() const {
  if (!FBrowser) return {};
  Bstr location;
  if (FAILED(FBrowser->get_LocationURL(location.Receive()))) return {};
  return location.Text();
}

int TWebBrowser::NavigationsCancelled() const { return FEvents != nullptr ? FEvents->NavigationsCancelled() : 0; }

int TWebBrowser::WindowsCancelled() const { return FEvents != nullptr ? FEvents->WindowsCancelled() : 0; }

void TWebBrowser::FitToWindow() {
  if (!FInPlaceObject || Handle() == nullptr) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  FInPlaceObject->SetObjectRects(&client, &client);
}

bool TWebBrowser::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_SIZE) FitToWindow();
  // Destroyed with its parent while this object lives on: the control goes before its windows.
  if (message == WM_DESTROY) CloseBrowser();
  return TWinControl::HandleMessage(message, wParam, lParam, result);
}

bool TWebBrowser::TranslateKey(const MSG& message) {
  if (Handle() == nullptr || FSite == nullptr) return false;
  if (message.hwnd != nullptr && IsChild(Handle(), message.hwnd)) {
    IOleInPlaceActiveObject* active = FSite->ActiveObject();
    // TranslateAccelerator wants a writable MSG. Only S_OK means the key was consumed; S_FALSE
    // leaves it to the message loop.
    MSG copy = message;
    return active != nullptr && active->TranslateAccelerator(&copy) == S_OK;
  }
  return IsPageKeyFor(message, Handle()) && ScrollPage(message.wParam == VK_NEXT);
}

bool TWebBrowser::ScrollPage(bool down) {
  if (!FBrowser) return false;
  ComPtr<IDispatch> documentDispatch;
  if (FAILED(FBrowser->get_Document(documentDispatch.Receive())) || !documentDispatch) return false;
  ComPtr<IHTMLDocument2> document;
  if (FAILED(documentDispatch->QueryInterface(IID_IHTMLDocument2, document.ReceiveVoid()))) return false;
  ComPtr<IHTMLWindow2> window;
  if (FAILED(document->get_parentWindow(window.Receive())) || !window) return false;
  RECT client{};
  GetClientRect(Handle(), &client);
  // A tenth of the old view stays visible for orientation: a client height of 600 scrolls by 540,
  // negative for upwards.
  const long step = (client.bottom - client.top) * 9 / 10;
  return SUCCEEDED(window->scrollBy(0, down ? step : -step));
}

}  // namespace ui
