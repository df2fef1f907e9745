#include "wizard/ui/CommonControls.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "win32/LoadedModule.h"

namespace ui {

void InitCommonControlClasses(DWORD classes) {
  static const LoadedModule library = win32::LoadSystemLibrary(L"comctl32.dll");
  static DWORD registered = 0;
  if ((registered & classes) == classes) return;
  if (!library) {
    throw std::runtime_error("comctl32.dll cannot be loaded, Windows error " + std::to_string(GetLastError()));
  }
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(library.Export("InitCommonControlsEx")));
  INITCOMMONCONTROLSEX request{sizeof request, classes};
  if (init == nullptr || !init(&request)) throw std::runtime_error("InitCommonControlsEx failed");
  registered |= classes;
}

}  // namespace ui
