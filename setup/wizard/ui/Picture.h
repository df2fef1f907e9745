#pragma once
// A picture owned by a control or a form: a bitmap (decoded JPEG, a bitmap file, a PNG with its
// transparency), an icon or a metafile. Empty until something is loaded or assigned.

#include <windows.h>

#include <cstddef>
#include <string>

#include "win32/GdiObjects.h"

namespace ui {

class TPicture {
 public:
  TPicture() = default;
  TPicture(TPicture&&) noexcept = default;
  TPicture& operator=(TPicture&&) noexcept = default;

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

  // At its own size with its top left corner at x, y.
  void Draw(HDC dc, int x, int y) const;
  // Stretched (or shrunk) to fill `target`.
  void StretchDraw(HDC dc, const RECT& target) const;

 private:
  UniqueBitmap FBitmap;
  UniqueIcon FIcon;
  UniqueEnhMetaFile FMetafile;
  bool FAlpha = false;
  int FWidth = 0;
  int FHeight = 0;
};

}  // namespace ui
