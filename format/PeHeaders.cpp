#include "format/PeHeaders.h"

#include <algorithm>
#include <string>

#include "format/FormatError.h"
#include "format/LittleEndian.h"

namespace format {

namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kMaxDirectories = 16;
// Real programs have a few dozen sections at most; the limit keeps a hostile count cheap.
constexpr std::uint32_t kMaxSections = 96;

Bytes ReadRange(ByteSource& file, std::uint64_t offset, std::uint64_t length, const char* what) {
  if (offset > file.Size() || length > file.Size() - offset) {
    throw FormatError(std::string("PE image: ") + what + " (offset " + std::to_string(offset) + ", " +
                      std::to_string(length) + " bytes) lies beyond the end of the file (" +
                      std::to_string(file.Size()) + " bytes)");
  }
  Bytes bytes(static_cast<std::size_t>(length));
  if (length > 0) file.ReadAt(offset, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::uint64_t PeHeaders::ImageFileEnd() const {
  std::uint64_t end = SizeOfHeaders;
  for (const PeSection& section : Sections) {
    if (section.SizeOfRawData == 0) continue;
    end = std::max<std::uint64_t>(end, static_cast<std::uint64_t>(section.PointerToRawData) + section.SizeOfRawData);
  }
  return end;
}

PeHeaders ReadPeHeaders(ByteSource& file) {
  PeHeaders headers;
  const Bytes dos = ReadRange(file, 0, 64, "DOS header");
  if (dos[0] != 'M' || dos[1] != 'Z') throw FormatError("PE image: no \"MZ\" signature at the start of the file");
  headers.NtOffset = LoadU32(dos.data() + 0x3C);

  const Bytes nt = ReadRange(file, headers.NtOffset, 24, "NT headers");
  if (nt[0] != 'P' || nt[1] != 'E' || nt[2] != 0 || nt[3] != 0) {
    throw FormatError("PE image: no \"PE\" signature at offset " + std::to_string(headers.NtOffset));
  }
  ByteReader fileHeader(ByteView(nt).Sub(4, 20), "PE file header");
  headers.Machine = fileHeader.U16("Machine");
  const std::uint16_t sectionCount = fileHeader.U16("NumberOfSections");
  fileHeader.Skip(12, "TimeDateStamp, PointerToSymbolTable, NumberOfSymbols");
  headers.SizeOfOptionalHeader = fileHeader.U16("SizeOfOptionalHeader");
  if (sectionCount > kMaxSections) {
    throw FormatError("PE file header: NumberOfSections " + std::to_string(sectionCount) + " is more than " +
                      std::to_string(kMaxSections));
  }

  const Bytes optional = ReadRange(file, headers.OptionalHeaderOffset(), headers.SizeOfOptionalHeader,
                                   "optional header");
  ByteReader reader(ByteView(optional), "PE optional header");
  const std::uint16_t magic = reader.U16("Magic");
  if (magic != kPe32Magic && magic != kPe32PlusMagic) {
    reader.Fail("Magic", "0x" + std::to_string(magic) + " is neither PE32 nor PE32+");
  }
  headers.Pe32Plus = magic == kPe32PlusMagic;
  reader.Seek(32, "SectionAlignment");
  headers.SectionAlignment = reader.U32("SectionAlignment");
  headers.FileAlignment = reader.U32("FileAlignment");
  reader.Seek(56, "SizeOfImage");
  headers.SizeOfImage = reader.U32("SizeOfImage");
  headers.SizeOfHeaders = reader.U32("SizeOfHeaders");
  headers.CheckSum = reader.U32("CheckSum");
  reader.Seek(headers.Pe32Plus ? 108 : 92, "NumberOfRvaAndSizes");
  const std::uint32_t directoryCount = std::min(reader.U32("NumberOfRvaAndSizes"), kMaxDirectories);
  if (directoryCount * 8u > reader.Remaining()) {
    reader.Fail("NumberOfRvaAndSizes", std::to_string(directoryCount) + " directories do not fit the optional header");
  }
  for (std::uint32_t i = 0; i < directoryCount; ++i) {
    PeDataDirectory directory;
    directory.VirtualAddress = reader.U32("data directory VirtualAddress");
    directory.Size = reader.U32("data directory Size");
    headers.Directories.push_back(directory);
  }

  const Bytes table = ReadRange(file, headers.SectionTableOffset(), 40u * sectionCount, "section table");
  ByteReader sections(ByteView(table), "PE section table");
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    PeSection section;
    const ByteView name = sections.Take(8, "Name");
    section.Name.assign(reinterpret_cast<const char*>(name.data), 8);
    section.Name.resize(section.Name.find('\0') == std::string::npos ? 8 : section.Name.find('\0'));
    section.VirtualSize = sections.U32("VirtualSize");
    section.VirtualAddress = sections.U32("VirtualAddress");
    section.SizeOfRawData = sections.U32("SizeOfRawData");
    section.PointerToRawData = sections.U32("PointerToRawData");
    sections.Skip(12, "relocation and line-number fields");
    section.Characteristics = sections.U32("Characteristics");
    headers.Sections.push_back(section);
  }
  return headers;
}

namespace {

// Adds the words of `bytes`, which start at the even file offset `at`, to the running sum.
std::uint64_t AddWords(std::uint64_t sum, ByteView bytes, std::uint64_t at, std::uint64_t checkSumOffset) {
  for (std::size_t i = 0; i < bytes.size; i += 2) {
    std::uint32_t word = bytes.data[i];
    if (i + 1 < bytes.size) word |= static_cast<std::uint32_t>(bytes.data[i + 1]) << 8;
    // The CheckSum field's two words count as zero.
    if (at + i >= checkSumOffset && at + i < checkSumOffset + 4) word = 0;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum;
}

std::uint32_t FinishCheckSum(std::uint64_t sum, std::uint64_t length) {
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + length);
}

}  // namespace

std::uint32_t PeCheckSum(ByteView image, std::uint64_t checkSumOffset) {
  return FinishCheckSum(AddWords(0, image, 0, checkSumOffset), image.size);
}

std::uint32_t PeCheckSum(ByteSource& file, std::uint64_t checkSumOffset) {
  Bytes buffer(1 << 20);  // even, so every piece starts on a word
  std::uint64_t sum = 0;
  for (std::uint64_t at = 0; at < file.Size();) {
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), file.Size() - at));
    file.ReadAt(at, buffer.data(), take);
    sum = AddWords(sum, ByteView(buffer.data(), take), at, checkSumOffset);
    at += take;
  }
  return FinishCheckSum(sum, file.Size());
}

}  // namespace format
