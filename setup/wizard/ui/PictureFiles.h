#pragma once
// Readers of the picture files a package may carry, one per format. Each fills `picture` and
// gives true, or leaves it as it was and gives false for a missing, unreadable or damaged file.
// Nothing is thrown. Paths are GBK.

#include <cstddef>
#include <string>
#include <vector>

#include "wizard/ui/Picture.h"

namespace ui {

// The whole file in memory (pictures are small; a file over 256 MiB is refused), or false.
bool ReadPictureFile(const std::string& path, std::vector<unsigned char>& content);

bool LoadBitmapFile(const std::string& path, TPicture& picture);
// The icon file's first image, at its own size.
bool LoadIconFile(const std::string& path, TPicture& picture);
// An enhanced metafile (.emf), sized by its frame at 96 pixels to the inch.
bool LoadEnhancedMetafile(const std::string& path, TPicture& picture);
// A Windows metafile (.wmf), with or without the placeable header that gives its size.
bool LoadWindowsMetafile(const std::string& path, TPicture& picture);
// A PNG file through the Windows Imaging Component, kept with its transparency. Needs COM
// initialised on this thread; a file that holds another format is refused.
bool LoadPngFile(const std::string& path, TPicture& picture);

}  // namespace ui
