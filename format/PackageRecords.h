#pragma once
// The package container's fixed records: the trailer at the end of the package stream and the
// block table that maps each file to its stored data.
//
// Appended package (behind the program's executable image); offsets are absolute positions in
// the package stream, every integer is unsigned little-endian:
//
//   +-----------+------------------------------+-------------------+-----------------+
//   | lead-in   | chunk data: the chunk streams | information block | TPACKAGE_TRAILER|
//   | 16 bytes  | of all blocks, one after     | one zlib stream   | 96 bytes        |
//   | (not read)| another                      | (InfoBlock entry) |                 |
//   +-----------+------------------------------+-------------------+-----------------+
//
// Disc package: "_Setup.dat" holds the information block and the trailer; the chunk data lies
// in the data volumes Data_0001.dat, Data_0002.dat, ... beside it, and each block record names
// its volume. Only the trailer's position is fixed; everything else is found through it.
//
// The information block, inflated, holds six parts, each located by its trailer entry (the
// writer puts them one after another in this order):
//
//   block table | settings block | decompressor | codec library | music player | uninstaller

#include <cstdint>
#include <vector>

#include "format/Bytes.h"

namespace format {

constexpr std::uint32_t kPackageMarker = 6;      // Marker of packages of this format
constexpr std::size_t kTrailerSize = 96;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kBlockRecordSize = 20;
constexpr std::size_t kLeadInSize = 16;

// Compression method of all file chunks (trailer field Method).
enum class ChunkMethod : std::uint8_t {
  Stored = 0,  // payload is the file data itself
  Zlib = 1,    // payload is one complete zlib stream
  Module = 2,  // payload is decoded by the decompressor module (format/ModulePayload.h)
};
// Whether the stored Method byte `method` is `known`; a byte above the last one names none.
constexpr bool IsMethod(std::uint8_t method, ChunkMethod known) { return method == static_cast<std::uint8_t>(known); }
constexpr bool IsKnownMethod(std::uint8_t method) { return method <= static_cast<std::uint8_t>(ChunkMethod::Module); }

struct TPACKAGE_ENTRY {   // 12 bytes
  std::uint32_t Count = 0;    // 4  number of records; read in BlockTable only
  std::uint32_t Offset = 0;   // 4  start position
  std::uint32_t Length = 0;   // 4  length in bytes
};

struct TPACKAGE_TRAILER {           // 96 bytes, the last bytes of the package stream
  std::uint32_t Marker = 0;             //  0  4  non-zero when a package is present (6)
  std::uint32_t Reserved = 0;           //  4  4  0, not read
  std::uint8_t Method = 0;              //  8  1  compression method of all chunks: 0, 1 or 2
  std::uint8_t Padding[3] = {};          //  9  3  not read
  TPACKAGE_ENTRY BlockTable{};        // 12 12  Count records at Offset in the information block
  TPACKAGE_ENTRY Settings{};          // 24 12  settings block in the information block
  TPACKAGE_ENTRY Decompressor{};      // 36 12  decompressor module in the information block
  TPACKAGE_ENTRY CodecLibrary{};      // 48 12  codec library in the information block
  TPACKAGE_ENTRY Player{};            // 60 12  music player module in the information block
  TPACKAGE_ENTRY InfoBlock{};         // 72 12  information block in the package stream (stored length)
  TPACKAGE_ENTRY Uninstaller{};       // 84 12  uninstaller program image in the information block
};

struct TPACKAGE_BLOCK {     // 20 bytes, one per stored piece of a file
  std::uint32_t FileNo = 0;     //  0  4  file entry (TCOMPILE_FILE_DATA::FileNo) whose data this is
  std::uint32_t Volume = 0;     //  4  4  data volume holding it (disc form); 1 when not split
  std::uint32_t Reserved = 0;   //  8  4  0, not read
  std::uint32_t Offset = 0;     // 12  4  position of the chunk stream in its stream or volume
  std::uint32_t Length = 0;     // 16  4  length of the chunk stream, length prefixes included
};

// Reads a trailer from exactly 96 bytes. Checks nothing: see ReadPackage for the checks.
TPACKAGE_TRAILER ParseTrailer(ByteView bytes);
Bytes WriteTrailer(const TPACKAGE_TRAILER& trailer);

// Reads `count` block records from `bytes` at `offset`. Throws FormatError when they do not fit.
std::vector<TPACKAGE_BLOCK> ParseBlockTable(ByteView bytes, std::uint32_t offset, std::uint32_t count);
void WriteBlockTable(const std::vector<TPACKAGE_BLOCK>& blocks, Bytes& out);

}  // namespace format
