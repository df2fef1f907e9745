#pragma once
// JPEG pictures decoded with libjpeg-turbo into a 32-bit top-down DIB section, ready to draw.

#include <windows.h>

#include <cstddef>

#include "win32/GdiObjects.h"

namespace ui {

struct TDecodedJpeg {
  UniqueBitmap Bitmap;  // 32 bits per pixel, rows top to bottom; empty when decoding failed
  int Width = 0;
  int Height = 0;
};

// Decodes a whole JPEG stream. Any damage that libjpeg reports, fatal or not (a stream cut
// short, corrupt data, an unsupported colour space, too little memory), gives an empty result;
// nothing is thrown and the process is never ended. Grayscale pictures come out grey.
TDecodedJpeg DecodeJpeg(const unsigned char* data, std::size_t size) noexcept;

}  // namespace ui
