#include "wizard/ui/Picture.h"

#include <utility>
#include <vector>

#include "wizard/ui/Geometry.h"
#include "wizard/ui/JpegDecoder.h"
#include "wizard/ui/PictureFiles.h"
#include "wizard/ui/Resample.h"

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

// The bitmap's pixels, 32 bits each, rows top to bottom; empty when Windows cannot give them.
std::vector<std::uint32_t> ReadPixels(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &header, DIB_RGB_COLORS) != height) return {};
  return pixels;
}

UniqueBitmap BitmapOf(const std::vector<std::uint32_t>& pixels, int width, int height) {
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return {};
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  return bitmap;
}

}  // namespace

TPicture::~TPicture() = default;
TPicture::TPicture(TPicture&&) noexcept = default;
TPicture& TPicture::operator=(TPicture&&) noexcept = default;

void TPicture::SetHighResolution(TPicture picture) {
  FScaled.Reset();
  if (picture.Empty()) {
    FHighResolution.reset();
    return;
  }
  picture.FHighResolution.reset();
  FHighResolution = std::make_unique<TPicture>(std::move(picture));
}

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
  FHighResolution.reset();
  FScaled.Reset();
  FScaledWidth = 0;
  FScaledHeight = 0;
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

void TPicture::DrawScaled(HDC dc, int x, int y, int dpi) const {
  if (dpi == kDesignDpi && !FHighResolution) {
    Draw(dc, x, y);
    return;
  }
  StretchDraw(dc, RECT{x, y, x + ScaleDesign(FWidth, dpi), y + ScaleDesign(FHeight, dpi)});
}

void TPicture::StretchDraw(HDC dc, const RECT& target) const {
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  if (width <= 0 || height <= 0) return;
  // More pixels than this picture has: its high-resolution twin gives them, if it has more.
  if (FHighResolution && (width > FWidth || height > FHeight) && FHighResolution->FWidth > FWidth) {
    FHighResolution->StretchDraw(dc, target);
    return;
  }
  if (FIcon) {
    DrawIconEx(dc, target.left, target.top, FIcon.Get(), width, height, 0, nullptr, DI_NORMAL);
    return;
  }
  if (FMetafile) {
    SavedDcState saved(dc);
    PlayEnhMetaFile(dc, FMetafile.Get(), &target);
    return;
  }
  DrawBitmap(dc, target);
}

HBITMAP TPicture::ScaledBitmap(HDC dc, int width, int height) const {
  if (FScaled && FScaledWidth == width && FScaledHeight == height) return FScaled.Get();
  FScaled.Reset();
  const std::vector<std::uint32_t> pixels = ReadPixels(dc, FBitmap.Get(), FWidth, FHeight);
  if (pixels.empty()) return nullptr;
  FScaled = BitmapOf(Resample(pixels, FWidth, FHeight, width, height), width, height);
  FScaledWidth = width;
  FScaledHeight = height;
  return FScaled.Get();
}

void TPicture::DrawBitmap(HDC dc, const RECT& target) const {
  if (!FBitmap) return;
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  HBITMAP bitmap = FBitmap.Get();
  int sourceWidth = FWidth;
  int sourceHeight = FHeight;
  if (width != FWidth || height != FHeight) {
    // Windows' own stretching is coarse (Wine's is nearest neighbour): scaled here once.
    if (HBITMAP scaled = ScaledBitmap(dc, width, height)) {
      bitmap = scaled;
      sourceWidth = width;
      sourceHeight = height;
    }
  }
  UniqueMemoryDc source(CreateCompatibleDC(dc));
  if (!source) return;
  SelectedObject selected(source.Get(), bitmap);
  SavedDcState saved(dc);
  if (FAlpha) {
    // gdi32's own entry: msimg32's AlphaBlend is not among the DLLs Windows always loads from
    // the system folder.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, target.left, target.top, width, height, source.Get(), 0, 0, sourceWidth, sourceHeight, blend);
    return;
  }
  if (sourceWidth == width && sourceHeight == height) {
    BitBlt(dc, target.left, target.top, width, height, source.Get(), 0, 0, SRCCOPY);
    return;
  }
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, target.left, target.top, width, height, source.Get(), 0, 0, sourceWidth, sourceHeight, SRCCOPY);
}

}  // namespace ui
