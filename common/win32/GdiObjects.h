#pragma once
// Owners of window and GDI handles (fonts, brushes, pens, bitmaps, device contexts, icons,
// metafiles), shared by the Windows programs. Each is move-only and releases its handle exactly
// once, in its destructor or in Reset(); Release() hands the handle over without releasing it.

#include <windows.h>

#include <utility>

// A handle type, the value that means "none", and the function that releases it.
template <class Handle, void (*Free)(Handle)>
class UniqueGdi {
 public:
  UniqueGdi() = default;
  explicit UniqueGdi(Handle handle) : FHandle(handle) {}
  UniqueGdi(UniqueGdi&& other) noexcept : FHandle(other.Release()) {}
  UniqueGdi& operator=(UniqueGdi&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueGdi(const UniqueGdi&) = delete;
  UniqueGdi& operator=(const UniqueGdi&) = delete;
  ~UniqueGdi() { Reset(); }

  Handle Get() const { return FHandle; }
  bool Valid() const { return FHandle != nullptr; }
  explicit operator bool() const { return Valid(); }
  void Reset(Handle handle = nullptr) noexcept {
    if (FHandle != nullptr) Free(FHandle);
    FHandle = handle;
  }
  [[nodiscard]] Handle Release() noexcept { return std::exchange(FHandle, nullptr); }

 private:
  Handle FHandle = nullptr;
};

namespace gdi_detail {
template <class Object>
void DeleteGdiObject(Object object) {
  DeleteObject(object);
}
inline void DeleteMemoryDc(HDC dc) { DeleteDC(dc); }
inline void DestroyOwnedIcon(HICON icon) { DestroyIcon(icon); }
inline void DestroyOwnedWindow(HWND window) { DestroyWindow(window); }
inline void DeleteEnhancedMetafile(HENHMETAFILE metafile) { DeleteEnhMetaFile(metafile); }
}  // namespace gdi_detail

using UniqueFont = UniqueGdi<HFONT, gdi_detail::DeleteGdiObject<HFONT>>;
using UniqueBitmap = UniqueGdi<HBITMAP, gdi_detail::DeleteGdiObject<HBITMAP>>;
using UniqueBrush = UniqueGdi<HBRUSH, gdi_detail::DeleteGdiObject<HBRUSH>>;
using UniquePen = UniqueGdi<HPEN, gdi_detail::DeleteGdiObject<HPEN>>;
// A device context made by CreateCompatibleDC.
using UniqueMemoryDc = UniqueGdi<HDC, gdi_detail::DeleteMemoryDc>;
// An icon this program made (CopyIcon, CreateIconIndirect), never a shared one from LoadIcon.
using UniqueIcon = UniqueGdi<HICON, gdi_detail::DestroyOwnedIcon>;
using UniqueEnhMetaFile = UniqueGdi<HENHMETAFILE, gdi_detail::DeleteEnhancedMetafile>;
// A window. Destroying a window destroys its children too: whoever holds a child's owner must
// Release() it when the parent goes first (TWinControl does this).
using UniqueWindow = UniqueGdi<HWND, gdi_detail::DestroyOwnedWindow>;

// Selects a GDI object into a device context and puts the previous one back when it ends.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : FDc(dc), FPrevious(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (FPrevious != nullptr) SelectObject(FDc, FPrevious);
  }

 private:
  HDC FDc;
  HGDIOBJ FPrevious;
};

// The device context of a whole screen or window from GetDC, released with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : FWindow(window), FDc(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (FDc != nullptr) ReleaseDC(FWindow, FDc);
  }
  HDC Get() const { return FDc; }

 private:
  HWND FWindow;
  HDC FDc;
};

// BeginPaint ... EndPaint around the handling of WM_PAINT. EndPaint runs even when painting
// fails, so the window is validated and Windows does not ask again at once.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : FWindow(window), FDc(BeginPaint(window, &FPaint)) {}
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  ~PaintScope() { EndPaint(FWindow, &FPaint); }
  HDC Dc() const { return FDc; }
  const RECT& Area() const { return FPaint.rcPaint; }

 private:
  HWND FWindow;
  PAINTSTRUCT FPaint{};
  HDC FDc;
};

// SaveDC ... RestoreDC: clipping regions, origins and modes set inside are undone at the end.
class SavedDcState {
 public:
  explicit SavedDcState(HDC dc) : FDc(dc), FState(SaveDC(dc)) {}
  SavedDcState(const SavedDcState&) = delete;
  SavedDcState& operator=(const SavedDcState&) = delete;
  ~SavedDcState() {
    if (FState != 0) RestoreDC(FDc, FState);
  }

 private:
  HDC FDc;
  int FState;
};
