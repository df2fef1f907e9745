#include "wizard/ui/Accessible.h"

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "win32/LoadedModule.h"
#include "wizard/ui/CheckBox.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/WinControl.h"

namespace ui {
namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}: oleacc's own definition lives in an import library
// setup does not link, since oleacc.dll is loaded only when a screen reader asks.
constexpr IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct TOleacc {
  LRESULT(WINAPI* LresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  HRESULT(WINAPI* CreateStdAccessibleObject)(HWND, LONG, REFIID, void**) = nullptr;
  HRESULT(WINAPI* AccessibleObjectFromWindow)(HWND, DWORD, REFIID, void**) = nullptr;

  bool Complete() const {
    return LresultFromObject != nullptr && CreateStdAccessibleObject != nullptr && AccessibleObjectFromWindow != nullptr;
  }
};

template <class Function>
void Find(const LoadedModule& module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(module.Export(name)));
}

// Loaded on the first request and kept: the objects handed out call into it.
const TOleacc& Oleacc() {
  static const TOleacc oleacc = [] {
    TOleacc found;
    LoadedModule module = win32::LoadSystemLibrary(L"oleacc.dll");
    if (!module) return found;
    Find(module, "LresultFromObject", found.LresultFromObject);
    Find(module, "CreateStdAccessibleObject", found.CreateStdAccessibleObject);
    Find(module, "AccessibleObjectFromWindow", found.AccessibleObjectFromWindow);
    (void)module.Release();
    return found;
  }();
  return oleacc;
}

HRESULT SetString(BSTR* out, const std::wstring& text) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetLong(VARIANT* out, long value) {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

RECT ScreenRect(HWND window, RECT area) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

// The letter after a single "&", as "Alt+X"; empty when the caption marks none.
std::wstring AccessKeyOf(const std::wstring& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    return std::wstring(L"Alt+") + caption[i + 1];
  }
  return {};
}

// A label clicked like a web link reads as one.
bool IsLink(const TLabel& label) { return label.HandCursor && label.OnClick != nullptr; }

}  // namespace

std::wstring WithoutAccessKeyMarks(const std::wstring& caption) {
  std::wstring text;
  text.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    text.push_back(caption[i]);
  }
  return text;
}

// COM objects are freed by their own Release, never through an interface pointer, so the
// interface's lack of a virtual destructor is by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class TAccessibleObject final : public IAccessible {
 public:
  TAccessibleObject(TWinControl& control, ComPtr<IAccessible> standard)
      : FControl(&control), FBox(dynamic_cast<TCheckBox*>(&control)), FStandard(std::move(standard)) {}
  TAccessibleObject(const TAccessibleObject&) = delete;
  TAccessibleObject& operator=(const TAccessibleObject&) = delete;

  void Disconnect() noexcept {
    FControl = nullptr;
    FBox = nullptr;
    FStandard.Reset();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kIAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: screen readers call the interface directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    return FStandard->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    if (!Connected()) return RPC_E_DISCONNECTED;
    *count = static_cast<long>(Children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    if (dispatch == nullptr) return E_POINTER;
    *dispatch = nullptr;
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window == nullptr) return S_FALSE;  // a label: an element of this object
    return Oleacc().AccessibleObjectFromWindow(found.Window, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                               reinterpret_cast<void**>(dispatch));
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accName(self, name); });
    if (found.Label != nullptr) return SetString(name, WithoutAccessKeyMarks(found.Label->ShownText()));
    if (FBox != nullptr) return SetString(name, BoxCaption());
    return FStandard->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accValue(self, value); });
    if (found.Label != nullptr || FBox != nullptr) return SetString(value, {});
    return FStandard->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) {
      return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accDescription(self, description); });
    }
    if (found.Label != nullptr || FBox != nullptr) return SetString(description, {});
    return FStandard->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accRole(self, role); });
    if (found.Label != nullptr) return SetLong(role, IsLink(*found.Label) ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT);
    if (FBox != nullptr) return SetLong(role, ROLE_SYSTEM_CHECKBUTTON);
    return FStandard->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accState(self, state); });
    if (found.Label != nullptr) {
      return SetLong(state, IsLink(*found.Label) ? STATE_SYSTEM_LINKED : STATE_SYSTEM_READONLY);
    }
    if (FBox != nullptr) return SetLong(state, BoxState());
    return FStandard->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    return SetString(help, {});
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return Connected() ? S_FALSE : RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) {
      return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accKeyboardShortcut(self, shortcut); });
    }
    if (found.Label != nullptr) return SetString(shortcut, {});
    if (FBox != nullptr) return SetString(shortcut, AccessKeyOf(wintext::ToWide(BoxCaptionText())));
    return FStandard->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    return FStandard->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    return FStandard->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) {
      return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.get_accDefaultAction(self, action); });
    }
    if (found.Label != nullptr) return SetString(action, IsLink(*found.Label) ? L"\x8DF3\x8F6C" : L"");  // 跳转
    if (FBox != nullptr) return SetString(action, FBox->Checked() ? L"\x53D6\x6D88\x9009\x4E2D" : L"\x9009\x4E2D");  // 取消选中, 选中
    return FStandard->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.accSelect(flags, self); });
    if (found.Label != nullptr) return DISP_E_MEMBERNOTFOUND;
    return FStandard->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) {
      return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.accLocation(left, top, width, height, self); });
    }
    RECT area{};
    if (found.Label != nullptr) {
      area = ScreenRect(FControl->Handle(), found.Label->PixelArea());
    } else if (FBox != nullptr) {
      // The box and its caption beside it: where a reader's highlight belongs.
      GetWindowRect(FBox->Handle(), &area);
      if (const TLabel* caption = FBox->CaptionLabel(); caption != nullptr && caption->Visible() && caption->Parent() != nullptr &&
                                                        caption->Parent()->Handle() != nullptr) {
        const RECT text = ScreenRect(caption->Parent()->Handle(), caption->PixelArea());
        UnionRect(&area, &area, &text);
      }
    } else {
      return FStandard->accLocation(left, top, width, height, child);
    }
    *left = area.left;
    *top = area.top;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(start, found)) return E_INVALIDARG;
    if (found.Window != nullptr || found.Label != nullptr) return DISP_E_MEMBERNOTFOUND;
    return FStandard->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    if (child == nullptr) return E_POINTER;
    if (!Connected()) return RPC_E_DISCONNECTED;
    if (FBox == nullptr) {
      POINT point{x, y};
      ScreenToClient(FControl->Handle(), &point);
      const std::vector<TChild> children = Children();
      for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i].Label == nullptr) continue;
        const RECT area = children[i].Label->PixelArea();
        if (PtInRect(&area, point)) return SetLong(child, static_cast<long>(i + 1));
      }
    }
    return FStandard->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!Connected()) return RPC_E_DISCONNECTED;
    TChild found;
    if (!Lookup(child, found)) return E_INVALIDARG;
    if (found.Window != nullptr) return Delegate(found, [&](IAccessible& other, VARIANT self) { return other.accDoDefaultAction(self); });
    if (found.Label != nullptr) {
      if (!IsLink(*found.Label)) return DISP_E_MEMBERNOTFOUND;
      found.Label->Click();
      return S_OK;
    }
    // The box turns from the message loop, as for the user's click, not inside the reader's call.
    if (FBox != nullptr) return PostMessageW(FBox->Handle(), BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    return FStandard->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // One child: a label drawn by this window, or a window inside it.
  struct TChild {
    TLabel* Label = nullptr;
    HWND Window = nullptr;
  };

  bool Connected() const { return FControl != nullptr && FControl->Handle() != nullptr && FStandard; }

  std::vector<TChild> Children() const {
    std::vector<TChild> children;
    if (FBox != nullptr) return children;
    std::vector<HWND> known;
    for (TControl* control : FControl->Controls()) {
      if (auto* label = dynamic_cast<TLabel*>(control)) {
        if (label->Visible() && !label->ShownText().empty() && label->CaptionOf() == nullptr) children.push_back({label, nullptr});
      } else if (auto* window = dynamic_cast<TWinControl*>(control)) {
        if (window->Handle() == nullptr) continue;
        known.push_back(window->Handle());
        if (IsWindowVisible(window->Handle())) children.push_back({nullptr, window->Handle()});
      }
    }
    // Windows inside that are no controls of the layer (the web browser's own) come last.
    for (HWND child = GetWindow(FControl->Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsWindowVisible(child) && std::find(known.begin(), known.end(), child) == known.end()) {
        children.push_back({nullptr, child});
      }
    }
    return children;
  }

  // The child a VARIANT names; CHILDID_SELF is this object itself (an empty TChild).
  bool Lookup(const VARIANT& child, TChild& found) const {
    found = {};
    if (child.vt != VT_I4) return false;
    if (child.lVal == CHILDID_SELF) return true;
    const std::vector<TChild> children = Children();
    if (child.lVal < 1 || static_cast<std::size_t>(child.lVal) > children.size()) return false;
    found = children[static_cast<std::size_t>(child.lVal - 1)];
    return true;
  }

  // A question about a window child, asked of that window's own object.
  template <class Question>
  HRESULT Delegate(const TChild& child, Question question) const {
    ComPtr<IAccessible> other;
    const HRESULT got = Oleacc().AccessibleObjectFromWindow(child.Window, static_cast<DWORD>(OBJID_CLIENT),
                                                            kIAccessible, other.ReceiveVoid());
    if (FAILED(got) || !other) return FAILED(got) ? got : E_FAIL;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return question(*other.Get(), self);
  }

  std::string BoxCaptionText() const {
    const TLabel* caption = FBox->CaptionLabel();
    return caption != nullptr ? caption->Caption() : FBox->Text();
  }
  std::wstring BoxCaption() const {
    const TLabel* caption = FBox->CaptionLabel();
    return WithoutAccessKeyMarks(caption != nullptr ? caption->ShownText() : wintext::ToWide(FBox->Text()));
  }
  long BoxState() const {
    HWND box = FBox->Handle();
    long state = STATE_SYSTEM_FOCUSABLE;
    if (FBox->Checked()) state |= STATE_SYSTEM_CHECKED;
    if (FBox->Focused()) state |= STATE_SYSTEM_FOCUSED;
    if (!IsWindowEnabled(box)) state |= STATE_SYSTEM_UNAVAILABLE;
    if (!IsWindowVisible(box)) state |= STATE_SYSTEM_INVISIBLE;
    return state;
  }

  ULONG FReferences = 1;
  TWinControl* FControl;
  TCheckBox* FBox;
  ComPtr<IAccessible> FStandard;
};

#pragma GCC diagnostic pop

bool AnswerGetObject(TWinControl& control, WPARAM wParam, LPARAM lParam, TAccessibleObject*& object, LRESULT& result) {
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || control.Handle() == nullptr) return false;
  const TOleacc& oleacc = Oleacc();
  if (!oleacc.Complete()) return false;
  if (object == nullptr) {
    ComPtr<IAccessible> standard;
    if (FAILED(oleacc.CreateStdAccessibleObject(control.Handle(), OBJID_CLIENT, kIAccessible, standard.ReceiveVoid())) ||
        !standard) {
      return false;
    }
    object = new TAccessibleObject(control, std::move(standard));
  }
  result = oleacc.LresultFromObject(kIAccessible, wParam, static_cast<IAccessible*>(object));
  return true;
}

void ReleaseAccessible(TAccessibleObject*& object) noexcept {
  if (object == nullptr) return;
  object->Disconnect();
  object->Release();
  object = nullptr;
}

}  // namespace ui
