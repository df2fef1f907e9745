#include "wizard/ui/Picture.h"

#include <utility>
#include <vector>

#include "wizard/ui/JpegDecoder.h"
#include "wizard/ui/PictureFiles.h"

namespace ui {
namespace {

// The file name's extension after its last dot, ASCII letters folded to lower case.
std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t separator = path.find_last_of("\\/");
  if (dot == std::string::npos || (separator != std::string::npos && separator > dot)) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

}  // namespace

bool TPicture::LoadFromFile(const std::string& path) {
  Clear();
  const std::string extension = LowerExtension(path);
  if (extension == "jpg" || extension == "jpeg") return LoadJpegFile(path);
  if (extension == "bmp") return LoadBitmapFile(path, *this);
  if (extension == "ico") return LoadIconFile(path, *this);
  if (extension == "emf") return LoadEnhancedMetafile(path, *this);
  if (extension == "wmf") return LoadWindowsMetafile(path, *this);
  if (extension == "png") return LoadPngFile(path, *this);
  return false;
}

bool TPicture::LoadJpegFile(const std::string& path) {
  Clear();
  std::vector<unsigned char> content;
  if (!ReadPictureFile(path, content)) return false;
  return LoadFromMemory(content.data(), content.size());
}

bool TPicture::LoadFromMemory(const unsigned char* data, std::size_t size) {
  Clear();
  TDecodedJpeg decoded = DecodeJpeg(data, size);
  if (!decoded.Bitmap) return false;
  AssignBitmap(std::move(decoded.Bitmap), decoded.Width, decoded.Height);
  return true;
}

void TPicture::AssignBitmap(UniqueBitmap bitmap, int width, int height, bool premultipliedAlpha) {
  Clear();
  if (!bitmap) return;
  FBitmap = std::move(bitmap);
  FAlpha = premultipliedAlpha;
  FWidth = width;
  FHeight = height;
}

void TPicture::AssignIcon(UniqueIcon icon, int width, int height) {
  Clear();
  if (!icon) return;
  FIcon = std::move(icon);
  FWidth = width;
  FHeight = height;
}

void TPicture::AssignMetafile(UniqueEnhMetaFile metafile, int width, int height) {
  Clear();
  if (!metafile || width <= 0 || height <= 0) return;
  FMetafile = std::move(metafile);
  FWidth = width;
  FHeight = height;
}

void TPicture::Clear() {
  FBitmap.Reset();
  FIcon.Reset();
  FMetafile.Reset();
  FAlpha = false;
  FWidth = 0;
  FHeight = 0;
}

void TPicture::Draw(HDC dc, int x, int y) const {
  if (FIcon || FMetafile || FAlpha) {
    StretchDraw(dc, RECT{x, y, x + FWidth, y + FHeight});
    return;
  }
  if (!FBitmap) return;
  UniqueMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  SelectedObject selected(source.Get(), FBitmap.Get());
  BitBlt(dc, x, y, FWidth, FHeight, source.Get(), 0, 0, SRCCOPY);
}

void TPicture::StretchDraw(HDC dc, const RECT& target) const {
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  if (width <= 0 || height <= 0) return;
  if (FIcon) {
    DrawIconEx(dc, target.left, target.top, FIcon.Get(), width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  if (FMetafile) {
    SavedDcState saved(dc);
    PlayEnhMetaFile(dc, FMetafile.Get(), &target);
    return;
  }
  if (!FBitmap) return;
  UniqueMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  SelectedObject selected(source.Get(), FBitmap.Get());
  SavedDcState saved(dc);
  if (FAlpha) {
    // gdi32's own entry: msimg32's AlphaBlend is not among the DLLs Windows always loads from
    // the system folder.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, target.left, target.top, width, height, source.Get(), 0, 0, FWidth, FHeight, blend);
    return;
  }
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, target.left, target.top, width, height, source.Get(), 0, 0, FWidth, FHeight, SRCCOPY);
}

}  // namespace ui
