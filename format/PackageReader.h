#pragma once
// Reading a package: the trailer at the end of the package stream, then the information block
// it locates (see PackageRecords.h for the layout). File data is read separately, block by
// block, with ChunkReader.
//
// Nothing read is trusted: every offset, length and count is checked against the bytes that
// exist, and a damaged package is rejected with a FormatError that names the field.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "format/ByteSource.h"
#include "format/Bytes.h"
#include "format/PackageRecords.h"

namespace format {

// The information block inflates to at most this many bytes (it holds the settings, three
// modules and the uninstaller image: a few megabytes in practice). A stream that claims more is
// treated as damaged rather than allowed to exhaust memory.
constexpr std::size_t kMaxInfoBlockSize = 256u * 1024 * 1024;

// The trailer and the six parts of the information block, each copied out whole.
struct PackageInfo {
  TPACKAGE_TRAILER Trailer;
  std::vector<TPACKAGE_BLOCK> Blocks;  // the block table, in stored order
  Bytes Settings;                      // settings block (see SettingsBlock.h)
  Bytes Decompressor;                  // decompressor module (Windows DLL)
  Bytes CodecLibrary;                  // codec library the decompressor uses (Windows DLL)
  Bytes Player;                        // music player module (Windows DLL)
  Bytes Uninstaller;                   // uninstaller program image
};

// Reads the last 96 bytes of `stream`. Throws FormatError when the stream is shorter than a
// trailer or Method is not 0, 1 or 2 (such a package could only produce files without data).
TPACKAGE_TRAILER ReadTrailer(ByteSource& stream);

// Reads trailer and information block. Returns nullopt when the trailer's Marker is 0: the
// stream holds no package. Throws FormatError for a damaged package, with the messages
// ParseInfoBlock gives. The block is inflated straight into the parts: the stored block and the
// parts are all it holds at once.
std::optional<PackageInfo> ReadPackage(ByteSource& stream, std::size_t maxInfoBlock = kMaxInfoBlockSize);

// Splits an inflated information block into its parts by the trailer's entries.
PackageInfo ParseInfoBlock(const TPACKAGE_TRAILER& trailer, ByteView inflated);

// Lays out the inflated information block (block table, settings, decompressor, codec library,
// player, uninstaller, one after another) and sets the trailer's entries for them, including
// BlockTable.Count and Length. Other trailer fields are kept as given.
Bytes BuildInfoBlock(const PackageInfo& parts, TPACKAGE_TRAILER& trailer);

// The end of a package: the compressed information block, written at `infoOffset` of the
// package stream, followed by the trailer. Takes Marker, Reserved, Method, Padding and the
// unread Count fields from `parts.Trailer`; computes every entry.
Bytes WritePackageTail(const PackageInfo& parts, std::uint64_t infoOffset);

}  // namespace format
