#include "format/SignedProgram.h"

#include <algorithm>
#include <string>

#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PackageRecords.h"
#include "format/PeHeaders.h"

namespace format {

namespace {

constexpr std::uint64_t kRecordAlignment = 8;
constexpr std::uint64_t kRecordHeaderSize = 8;

std::uint64_t AlignUp(std::uint64_t value) { return (value + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment; }

bool IsKnownRecord(std::uint16_t revision, std::uint16_t type) {
  return (revision == 0x0100 || revision == 0x0200) && type >= 1 && type <= 4;
}

// Walks the WIN_CERTIFICATE records of the table: true when they fill it exactly. The last
// record may end unpadded at the end of the table.
bool RecordsFillTable(ByteSource& program, const CertificateTable& table) {
  std::uint64_t position = table.Offset;
  const std::uint64_t end = table.Offset + table.Size;
  while (position < end) {
    if (end - position < kRecordHeaderSize) return false;
    std::uint8_t header[kRecordHeaderSize];
    program.ReadAt(position, header, sizeof header);
    const std::uint32_t length = LoadU32(header);
    const std::uint16_t revision = static_cast<std::uint16_t>(header[4] | header[5] << 8);
    const std::uint16_t type = static_cast<std::uint16_t>(header[6] | header[7] << 8);
    if (length < kRecordHeaderSize || length > end - position || !IsKnownRecord(revision, type)) return false;
    position += std::min<std::uint64_t>(AlignUp(length), end - position);
  }
  return true;
}

// Whether a package's trailer ends `program` at `end`: its Marker is this format's, its Method
// known and its information block lies before the trailer.
bool SoundTrailerEndsAt(ByteSource& program, std::uint64_t end) {
  if (end < kTrailerSize) return false;
  std::uint8_t raw[kTrailerSize];
  program.ReadAt(end - kTrailerSize, raw, kTrailerSize);
  const TPACKAGE_TRAILER trailer = ParseTrailer(ByteView(raw, kTrailerSize));
  const std::uint64_t infoEnd = static_cast<std::uint64_t>(trailer.InfoBlock.Offset) + trailer.InfoBlock.Length;
  return trailer.Marker == kPackageMarker && IsKnownMethod(trailer.Method) && infoEnd <= end - kTrailerSize;
}

bool AllZero(ByteSource& program, std::uint64_t offset, std::size_t length) {
  std::uint8_t bytes[kRecordAlignment];
  program.ReadAt(offset, bytes, length);
  return std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::optional<CertificateTable> FindCertificateTable(ByteSource& program) {
  PeHeaders headers;
  try {
    headers = ReadPeHeaders(program);
  } catch (const FormatError&) {
    return std::nullopt;
  }
  const PeDataDirectory directory = headers.Directory(kCertificateDirectory);
  CertificateTable table{directory.VirtualAddress, directory.Size};
  const std::uint64_t fileSize = program.Size();
  if (table.Size == 0 || table.Offset > fileSize || table.Size != fileSize - table.Offset) return std::nullopt;
  if (table.Offset % kRecordAlignment != 0 || table.Offset < headers.ImageFileEnd()) return std::nullopt;
  if (!RecordsFillTable(program, table)) return std::nullopt;
  return table;
}

std::uint64_t SignedPackageEnd(ByteSource& program, const CertificateTable& table) {
  if (SoundTrailerEndsAt(program, table.Offset)) return table.Offset;
  for (std::size_t padding = 1; padding < kRecordAlignment && padding <= table.Offset; ++padding) {
    const std::uint64_t end = table.Offset - padding;
    if (!AllZero(program, end, padding)) break;
    if (SoundTrailerEndsAt(program, end)) return end;
  }
  return table.Offset;
}

PrefixSource::PrefixSource(std::unique_ptr<ByteSource> whole, std::uint64_t size)
    : whole_(std::move(whole)), size_(size) {
  if (size_ > whole_->Size()) throw FormatError("a part of a file cannot be larger than the file");
}

void PrefixSource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  if (offset > size_ || length > size_ - offset) {
    throw FormatError("read of " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                      " beyond the end of " + std::to_string(size_) + " bytes");
  }
  whole_->ReadAt(offset, out, length);
}

std::unique_ptr<ByteSource> AppendedPackageStream(std::unique_ptr<ByteSource> program) {
  const std::optional<CertificateTable> table = FindCertificateTable(*program);
  if (!table) return program;
  const std::uint64_t end = SignedPackageEnd(*program, *table);
  return std::make_unique<PrefixSource>(std::move(program), end);
}

}  // namespace format
