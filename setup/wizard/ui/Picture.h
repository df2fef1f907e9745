#pragma once
// A picture owned by a control or a form: a bitmap (decoded JPEG, a bitmap file, a PNG with its
// transparency), an icon or a metafile. Empty until something is loaded or assigned.
//
// Its size is its size in the forms' 96-DPI design; at a higher DPI it is drawn larger
// (DrawScaled), from a picture of higher resolution when it has one (SetHighResolution), and
// bitmaps are scaled with a smooth filter (ui/Resample.h), once per size drawn.

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "win32/GdiObjects.h"

namespace ui {

class TPicture {
 public:
  TPicture() = default;
  ~TPicture();
  TPicture(TPicture&&) noexcept;
  TPicture& operator=(TPicture&&) noexcept;

  bool Empty() const { return !FBitmap && !FIcon && !FMetafile; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  HBITMAP Bitmap() const { return FBitmap.Get(); }

  // Loads a picture file (GBK path) of the format its extension names, ASCII case ignored:
  // .jpg/.jpeg, .bmp, .ico, .emf, .wmf, .png. Any other extension, a missing file or one that
  // cannot be decoded leaves the picture empty and gives false; nothing is thrown.
  bool LoadFromFile(const std::string& path);
  // Loads a JPEG file whatever its extension, as LoadFromFile does for ".jpg".
  bool LoadJpegFile(const std::string& path);
  bool LoadFromMemory(const unsigned char* data, std::size_t size);
  // Takes over a 32-bit or device-compatible bitmap of the given size. A bitmap with
  // premultiplied alpha (32 bits, top-down DIB section) is blended onto what lies beneath.
  void AssignBitmap(UniqueBitmap bitmap, int width, int height, bool premultipliedAlpha = false);
  // Takes over an icon drawn at the given size.
  void AssignIcon(UniqueIcon icon, int width, int height);
  // Takes over a metafile shown at the given size (played, so what it does not paint stays).
  void AssignMetafile(UniqueEnhMetaFile metafile, int width, int height);
  void Clear();

  // The same picture at a higher resolution (a page picture of 1022 x 670 pixels for one of
  // 511 x 335), drawn in its place when the DPI asks for more pixels than this one has. An empty
  // one is none.
  void SetHighResolution(TPicture picture);
  const TPicture* HighResolution() const { return FHighResolution.get(); }

  // At its own size with its top left corner at x, y, pixel for pixel.
  void Draw(HDC dc, int x, int y) const;
  // At its design size scaled to `dpi`, with its top left corner at x, y (window pixels).
  void DrawScaled(HDC dc, int x, int y, int dpi) const;
  // Stretched (or shrunk) to fill `target`; a bitmap with the smooth filter, a high-resolution
  // picture in its place when that has more pixels to give.
  void StretchDraw(HDC dc, const RECT& target) const;

 private:
  UniqueBitmap FBitmap;
  UniqueIcon FIcon;
  UniqueEnhMetaFile FMetafile;
  bool FAlpha = false;
  int FWidth = 0;
  int FHeight = 0;
  std::unique_ptr<TPicture> FHighResolution;
  // The bitmap scaled to the size it was last drawn at.
  mutable UniqueBitmap FScaled;
  mutable int FScaledWidth = 0;
  mutable int FScaledHeight = 0;

  void DrawBitmap(HDC dc, const RECT& target) const;
  HBITMAP ScaledBitmap(HDC dc, int width, int height) const;
};

}  // namespace ui
