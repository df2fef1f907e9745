#include "wizard/ui/PictureFiles.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"

namespace ui {
namespace {

constexpr int kMetafileDpi = 96;
constexpr int kHundredthsOfMillimetrePerInch = 2540;
// Larger pictures are taken as damage, not as something this program should try to show.
constexpr std::uint64_t kMostPixels = 64ULL * 1024 * 1024;

// The key that opens a placeable Windows metafile, and the size of that header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;

// The image as WIC's factory; also on Windows 7, whose factory has this class id.
constexpr CLSID kWicImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kPngContainer = {0x1b7cfaf4, 0x713f, 0x473c, {0xbb, 0xcd, 0x61, 0x37, 0x42, 0x5f, 0xae, 0xaf}};
constexpr GUID kPremultipliedBgra = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};

int16_t ReadInt16(const unsigned char* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

std::uint32_t ReadUint32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

int PixelsFromHundredthsOfMillimetre(LONG length) {
  return static_cast<int>((static_cast<long long>(length) * kMetafileDpi + kHundredthsOfMillimetrePerInch / 2) /
                          kHundredthsOfMillimetrePerInch);
}

// The metafile's size from its frame; false when it has none.
bool MetafileSize(HENHMETAFILE metafile, int& width, int& height) {
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return false;
  width = PixelsFromHundredthsOfMillimetre(header.rclFrame.right - header.rclFrame.left);
  height = PixelsFromHundredthsOfMillimetre(header.rclFrame.bottom - header.rclFrame.top);
  if (width <= 0 || height <= 0) {
    width = header.rclBounds.right - header.rclBounds.left + 1;
    height = header.rclBounds.bottom - header.rclBounds.top + 1;
  }
  return width > 0 && height > 0 && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMostPixels;
}

bool AssignMetafileSized(UniqueEnhMetaFile metafile, TPicture& picture) {
  int width = 0;
  int height = 0;
  if (!metafile || !MetafileSize(metafile.Get(), width, height)) return false;
  picture.AssignMetafile(std::move(metafile), width, height);
  return true;
}

}  // namespace

bool ReadPictureFile(const std::string& path, std::vector<unsigned char>& content) {
  constexpr LONGLONG kLargestPicture = 256LL * 1024 * 1024;
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestPicture) return false;
  content.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 24));
    DWORD got = 0;
    if (!ReadFile(file.Get(), content.data() + done, piece, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

bool LoadBitmapFile(const std::string& path, TPicture& picture) {
  UniqueBitmap bitmap(static_cast<HBITMAP>(LoadImageW(nullptr, wintext::ToWide(path).c_str(), IMAGE_BITMAP, 0, 0,
                                                      LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap.Get(), sizeof info, &info) == 0) return false;
  const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  if (info.bmWidth <= 0 || height <= 0) return false;
  picture.AssignBitmap(std::move(bitmap), info.bmWidth, height);
  return true;
}

bool LoadIconFile(const std::string& path, TPicture& picture) {
  // Width and height 0 without LR_DEFAULTSIZE: the first image at its own size.
  UniqueIcon icon(static_cast<HICON>(LoadImageW(nullptr, wintext::ToWide(path).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
  if (!icon) return false;
  ICONINFO info{};
  if (!GetIconInfo(icon.Get(), &info)) return false;
  UniqueBitmap color(info.hbmColor);
  UniqueBitmap mask(info.hbmMask);
  BITMAP bitmap{};
  int width = 0;
  int height = 0;
  if (color && GetObjectW(color.Get(), sizeof bitmap, &bitmap) != 0) {
    width = bitmap.bmWidth;
    height = bitmap.bmHeight;
  } else if (mask && GetObjectW(mask.Get(), sizeof bitmap, &bitmap) != 0) {
    // A monochrome icon keeps its AND and XOR masks one above the other.
    width = bitmap.bmWidth;
    height = bitmap.bmHeight / 2;
  }
  if (width <= 0 || height <= 0) return false;
  picture.AssignIcon(std::move(icon), width, height);
  return true;
}

bool LoadEnhancedMetafile(const std::string& path, TPicture& picture) {
  return AssignMetafileSized(UniqueEnhMetaFile(GetEnhMetaFileW(wintext::ToWide(path).c_str())), picture);
}

bool LoadWindowsMetafile(const std::string& path, TPicture& picture) {
  std::vector<unsigned char> content;
  if (!ReadPictureFile(path, content)) return false;
  if (content.size() >= kPlaceableHeaderSize && ReadUint32(content.data()) == kPlaceableKey) {
    const int left = ReadInt16(&content[6]);
    const int top = ReadInt16(&content[8]);
    const int right = ReadInt16(&content[10]);
    const int bottom = ReadInt16(&content[12]);
    const int unitsPerInch = static_cast<uint16_t>(ReadInt16(&content[14]));
    const int width = right - left;
    const int height = bottom - top;
    if (unitsPerInch == 0 || width <= 0 || height <= 0 || content.size() == kPlaceableHeaderSize) return false;
    // The picture's extent in hundredths of a millimetre tells Windows how to scale the records.
    METAFILEPICT extent{MM_ANISOTROPIC, width * kHundredthsOfMillimetrePerInch / unitsPerInch,
                        height * kHundredthsOfMillimetrePerInch / unitsPerInch, nullptr};
    UniqueEnhMetaFile metafile(SetWinMetaFileBits(static_cast<UINT>(content.size() - kPlaceableHeaderSize),
                                                  content.data() + kPlaceableHeaderSize, nullptr, &extent));
    if (!metafile) return false;
    picture.AssignMetafile(std::move(metafile), width * kMetafileDpi / unitsPerInch, height * kMetafileDpi / unitsPerInch);
    return !picture.Empty();
  }
  return AssignMetafileSized(
      UniqueEnhMetaFile(SetWinMetaFileBits(static_cast<UINT>(content.size()), content.data(), nullptr, nullptr)),
      picture);
}

bool LoadPngFile(const std::string& path, TPicture& picture) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(kWicImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                              factory.ReceiveVoid()))) {
    return false;
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(wintext::ToWide(path).c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.Receive()))) {
    return false;
  }
  GUID container{};
  if (FAILED(decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, kPngContainer)) return false;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(decoder->GetFrame(0, frame.Receive())) || FAILED(factory->CreateFormatConverter(converter.Receive())) ||
      FAILED(converter->Initialize(frame.Get(), kPremultipliedBgra, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
      static_cast<std::uint64_t>(width) * height > kMostPixels) {
    return false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // rows top to bottom, as WIC gives them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return false;
  const UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return false;
  picture.AssignBitmap(std::move(bitmap), static_cast<int>(width), static_cast<int>(height), true);
  return true;
}

}  // namespace ui
