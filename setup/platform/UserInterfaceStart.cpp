#include "platform/UserInterfaceStart.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <memory>

#include "win32/ComObjects.h"
#include "win32/LoadedModule.h"

namespace {

bool gPrepared = false;
std::unique_ptr<OleApartment> gOle;

// The common controls are not among the DLLs Windows always takes from the system folder, so they
// are not imported but loaded here from the system folder by name. The manifest's dependency makes
// Windows pick version 6 from its side-by-side store. The library stays loaded.
void RegisterCommonControlClasses() {
  HMODULE controls = win32::LoadSystemLibrary(L"comctl32.dll").Release();
  if (controls == nullptr) return;
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  if (init != nullptr) init(&classes);
}

}  // namespace

void PrepareUserInterface() {
  if (gPrepared) return;
  gPrepared = true;
  RegisterCommonControlClasses();
  // A thread that already runs COM in another apartment model keeps it (OleInitialize then fails
  // and the apartment owner does not undo it).
  gOle = std::make_unique<OleApartment>();
}

bool UserInterfacePrepared() { return gPrepared; }

TUserInterfaceScope::~TUserInterfaceScope() { gOle.reset(); }
