#include "wizard/ui/Dpi.h"

#include "win32/LoadedModule.h"
#include "wizard/ui/Geometry.h"

namespace ui {
namespace {

// user32's DPI entries of Windows 10 (1607 on), looked up once: earlier systems lack them.
struct TDpiEntries {
  UINT(WINAPI* GetDpiForSystem)() = nullptr;
  UINT(WINAPI* GetDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* AdjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  int(WINAPI* GetSystemMetricsForDpi)(int, UINT) = nullptr;
};

template <class Function>
void Find(const LoadedModule& module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(module.Export(name)));
}

const TDpiEntries& Entries() {
  static const TDpiEntries entries = [] {
    TDpiEntries found;
    const LoadedModule user32 = win32::LoadSystemLibrary(L"user32.dll");
    if (!user32) return found;
    Find(user32, "GetDpiForSystem", found.GetDpiForSystem);
    Find(user32, "GetDpiForWindow", found.GetDpiForWindow);
    Find(user32, "AdjustWindowRectExForDpi", found.AdjustWindowRectExForDpi);
    Find(user32, "GetSystemMetricsForDpi", found.GetSystemMetricsForDpi);
    // user32 stays loaded for the whole run (every window needs it): the entries stay valid.
    (void)win32::LoadSystemLibrary(L"user32.dll").Release();
    return found;
  }();
  return entries;
}

int Sane(UINT dpi) { return dpi >= 48 && dpi <= 1536 ? static_cast<int>(dpi) : kDesignDpi; }

}  // namespace

int SystemDpi() {
  if (Entries().GetDpiForSystem != nullptr) return Sane(Entries().GetDpiForSystem());
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDesignDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return Sane(static_cast<UINT>(dpi));
}

int WindowDpi(HWND window) {
  if (window != nullptr && Entries().GetDpiForWindow != nullptr) {
    const UINT dpi = Entries().GetDpiForWindow(window);
    if (dpi != 0) return Sane(dpi);
  }
  return SystemDpi();
}

RECT WindowRectAround(int width, int height, DWORD style, DWORD exStyle, int dpi) {
  RECT frame{0, 0, width, height};
  if (Entries().AdjustWindowRectExForDpi != nullptr &&
      Entries().AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    return frame;
  }
  frame = {0, 0, width, height};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return frame;
}

int SystemMetric(int index, int dpi) {
  if (Entries().GetSystemMetricsForDpi != nullptr) return Entries().GetSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

}  // namespace ui
