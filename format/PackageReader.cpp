#include "format/PackageReader.h"

#include <algorithm>
#include <string>

#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/Zlib.h"

namespace format {

namespace {

void CheckPart(std::uint64_t inflatedSize, const TPACKAGE_ENTRY& entry, const char* name) {
  const std::uint64_t end = static_cast<std::uint64_t>(entry.Offset) + entry.Length;
  if (end > inflatedSize) {
    throw FormatError(std::string("package trailer: ") + name + " entry (offset " + std::to_string(entry.Offset) +
                      ", length " + std::to_string(entry.Length) + ") lies outside the information block of " +
                      std::to_string(inflatedSize) + " bytes");
  }
}

Bytes CopyPart(ByteView inflated, const TPACKAGE_ENTRY& entry, const char* name) {
  CheckPart(inflated.size, entry, name);
  return inflated.Sub(entry.Offset, entry.Length).ToBytes();
}

// The block table's place, checked as ParseBlockTable checks it against the whole block.
void CheckBlockTable(const TPACKAGE_TRAILER& trailer, std::uint64_t inflatedSize) {
  const TPACKAGE_ENTRY& table = trailer.BlockTable;
  if (table.Offset > inflatedSize) {
    throw FormatError("block table: BlockTable.Offset: offset " + std::to_string(table.Offset) +
                      " lies beyond the end (" + std::to_string(inflatedSize) + " bytes)");
  }
  const std::uint64_t remaining = inflatedSize - table.Offset;
  if (static_cast<std::uint64_t>(table.Count) * kBlockRecordSize > remaining) {
    throw FormatError("block table: BlockTable.Count: " + std::to_string(table.Count) + " records of 20 bytes do not fit the " +
                      std::to_string(remaining) + " bytes after offset " + std::to_string(table.Offset));
  }
}

// Inflates the information block straight into its parts: the inflated block is never held
// whole, nor a part twice. The same checks, in the same order and with the same messages, as
// ParseInfoBlock makes on a whole inflated block.
PackageInfo InflateInfoBlock(const TPACKAGE_TRAILER& trailer, ByteView stored, std::size_t maxInfoBlock) {
  PackageInfo package;
  package.Trailer = trailer;
  Bytes table;
  struct Route {
    std::uint64_t begin;
    std::uint64_t end;
    Bytes* part;
  };
  const std::uint64_t tableBytes = static_cast<std::uint64_t>(trailer.BlockTable.Count) * kBlockRecordSize;
  const Route routes[] = {
      {trailer.BlockTable.Offset, trailer.BlockTable.Offset + tableBytes, &table},
      {trailer.Settings.Offset, static_cast<std::uint64_t>(trailer.Settings.Offset) + trailer.Settings.Length,
       &package.Settings},
      {trailer.Decompressor.Offset,
       static_cast<std::uint64_t>(trailer.Decompressor.Offset) + trailer.Decompressor.Length, &package.Decompressor},
      {trailer.CodecLibrary.Offset,
       static_cast<std::uint64_t>(trailer.CodecLibrary.Offset) + trailer.CodecLibrary.Length, &package.CodecLibrary},
      {trailer.Player.Offset, static_cast<std::uint64_t>(trailer.Player.Offset) + trailer.Player.Length,
       &package.Player},
      {trailer.Uninstaller.Offset, static_cast<std::uint64_t>(trailer.Uninstaller.Offset) + trailer.Uninstaller.Length,
       &package.Uninstaller},
  };
  // Each part gets its claimed size at once, so that it never grows by copying itself, as long
  // as the claims together stay within what the block may inflate to; a larger claim cannot be
  // met and fails below, so it is only grown as the bytes come.
  std::uint64_t claimed = 0;
  for (const Route& route : routes) claimed += route.end - route.begin;
  if (claimed <= maxInfoBlock) {
    for (const Route& route : routes) route.part->reserve(static_cast<std::size_t>(route.end - route.begin));
  }
  std::uint64_t position = 0;
  ZlibDecompressTo(stored, maxInfoBlock, "information block", [&](ByteView piece) {
    const std::uint64_t pieceEnd = position + piece.size;
    for (const Route& route : routes) {
      const std::uint64_t from = std::max(route.begin, position);
      const std::uint64_t to = std::min(route.end, pieceEnd);
      if (from >= to) continue;
      const std::uint8_t* first = piece.data + (from - position);
      route.part->insert(route.part->end(), first, first + (to - from));
    }
    position = pieceEnd;
  });
  CheckBlockTable(trailer, position);
  CheckPart(position, trailer.Settings, "Settings");
  CheckPart(position, trailer.Decompressor, "Decompressor");
  CheckPart(position, trailer.CodecLibrary, "CodecLibrary");
  CheckPart(position, trailer.Player, "Player");
  CheckPart(position, trailer.Uninstaller, "Uninstaller");
  package.Blocks = ParseBlockTable(ByteView(table), 0, trailer.BlockTable.Count);
  return package;
}

void PlacePart(Bytes& block, const Bytes& part, TPACKAGE_ENTRY& entry, const char* name) {
  entry.Offset = Checked32(block.size(), name);
  entry.Length = Checked32(part.size(), name);
  block.insert(block.end(), part.begin(), part.end());
}

}  // namespace

TPACKAGE_TRAILER ReadTrailer(ByteSource& stream) {
  const std::uint64_t size = stream.Size();
  if (size < kTrailerSize) {
    throw FormatError("package stream of " + std::to_string(size) + " bytes is too short for the 96-byte trailer");
  }
  std::uint8_t raw[kTrailerSize];
  stream.ReadAt(size - kTrailerSize, raw, kTrailerSize);
  TPACKAGE_TRAILER trailer = ParseTrailer(ByteView(raw, kTrailerSize));
  if (trailer.Marker != 0 && !IsKnownMethod(trailer.Method)) {
    throw FormatError("package trailer: Method " + std::to_string(trailer.Method) +
                      " is not a known compression method (0, 1 or 2); the package is damaged");
  }
  return trailer;
}

std::optional<PackageInfo> ReadPackage(ByteSource& stream, std::size_t maxInfoBlock) {
  const TPACKAGE_TRAILER trailer = ReadTrailer(stream);
  if (trailer.Marker == 0) return std::nullopt;
  const TPACKAGE_ENTRY& info = trailer.InfoBlock;
  if (static_cast<std::uint64_t>(info.Offset) + info.Length > stream.Size()) {
    throw FormatError("package trailer: InfoBlock (offset " + std::to_string(info.Offset) + ", length " +
                      std::to_string(info.Length) + ") lies beyond the end of the package stream (" +
                      std::to_string(stream.Size()) + " bytes)");
  }
  if (info.Length > maxInfoBlock) {
    throw FormatError("package trailer: InfoBlock length " + std::to_string(info.Length) + " exceeds the limit of " +
                      std::to_string(maxInfoBlock) + " bytes");
  }
  Bytes stored(info.Length);
  if (info.Length > 0) stream.ReadAt(info.Offset, stored.data(), stored.size());
  return InflateInfoBlock(trailer, ByteView(stored), maxInfoBlock);
}

PackageInfo ParseInfoBlock(const TPACKAGE_TRAILER& trailer, ByteView inflated) {
  PackageInfo package;
  package.Trailer = trailer;
  package.Blocks = ParseBlockTable(inflated, trailer.BlockTable.Offset, trailer.BlockTable.Count);
  package.Settings = CopyPart(inflated, trailer.Settings, "Settings");
  package.Decompressor = CopyPart(inflated, trailer.Decompressor, "Decompressor");
  package.CodecLibrary = CopyPart(inflated, trailer.CodecLibrary, "CodecLibrary");
  package.Player = CopyPart(inflated, trailer.Player, "Player");
  package.Uninstaller = CopyPart(inflated, trailer.Uninstaller, "Uninstaller");
  return package;
}

Bytes BuildInfoBlock(const PackageInfo& parts, TPACKAGE_TRAILER& trailer) {
  Bytes block;
  Bytes table;
  WriteBlockTable(parts.Blocks, table);
  PlacePart(block, table, trailer.BlockTable, "BlockTable");
  trailer.BlockTable.Count = Checked32(parts.Blocks.size(), "BlockTable.Count");
  PlacePart(block, parts.Settings, trailer.Settings, "Settings");
  PlacePart(block, parts.Decompressor, trailer.Decompressor, "Decompressor");
  PlacePart(block, parts.CodecLibrary, trailer.CodecLibrary, "CodecLibrary");
  PlacePart(block, parts.Player, trailer.Player, "Player");
  PlacePart(block, parts.Uninstaller, trailer.Uninstaller, "Uninstaller");
  return block;
}

Bytes WritePackageTail(const PackageInfo& parts, std::uint64_t infoOffset) {
  TPACKAGE_TRAILER trailer = parts.Trailer;
  const Bytes compressed = ZlibCompress(ByteView(BuildInfoBlock(parts, trailer)), 9);
  trailer.InfoBlock.Offset = Checked32(infoOffset, "InfoBlock.Offset");
  trailer.InfoBlock.Length = Checked32(compressed.size(), "InfoBlock.Length");
  Checked32(infoOffset + compressed.size() + kTrailerSize, "package stream size");
  Bytes tail = compressed;
  const Bytes raw = WriteTrailer(trailer);
  tail.insert(tail.end(), raw.begin(), raw.end());
  return tail;
}

}  // namespace format
