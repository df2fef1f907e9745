/*
 * Lays out small PE32 and PE32+ files byte by byte, and the certificate data that goes behind
 * them. BuildPeImage fixes the header positions and DirectoryOffset relies on them, so it works
 * only for images with the NT headers at 0x80. CertificateRecord makes padded records, and
 * AttachCertificateTable appends such records to a copy of a program and enters them in that
 * copy's directory 4.
 */
#include "PeTestSupport.h"

#include "format/LittleEndian.h"

namespace format_test {

namespace {

constexpr std::uint32_t kNtOffset = 0x80;
constexpr std::uint32_t kHeadersSize = 0x400;

void Put16(format::Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The 4-byte signature and the 20-byte file header come first, so this is 0x80 + 24 = 0x98.
std::size_t OptionalHeader() { return kNtOffset + 24; }

}  // namespace

format::Bytes BuildPeImage(const std::vector<TestSection>& sections, bool pe32Plus) {
  format::Bytes image(kHeadersSize, 0);
  image[0] = 'M';
  image[1] = 'Z';
  format::StoreU32(image.data() + 0x3C, kNtOffset);
  image[kNtOffset] = 'P';
  image[kNtOffset + 1] = 'E';
  Put16(image, kNtOffset + 4, pe32Plus ? 0x8664 : 0x14C);
  Put16(image, kNtOffset + 6, static_cast<std::uint16_t>(sections.size()));
  // The fixed fields, 112 bytes in PE32+ and 96 in PE32, plus 16 directories of 8 bytes.
  const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
  Put16(image, kNtOffset + 20, optionalSize);
  Put16(image, kNtOffset + 22, 0x0102);
  const std::size_t optional = OptionalHeader();
  Put16(image, optional, pe32Plus ? 0x20B : 0x10B);
  format::StoreU32(image.data() + optional + 32, 0x1000);
  format::StoreU32(image.data() + optional + 36, 0x200);
  format::StoreU32(image.data() + optional + 60, kHeadersSize);
  Put16(image, optional + 68, 2);  // Subsystem: GUI
  format::StoreU32(image.data() + optional + (pe32Plus ? 108 : 92), 16);

  std::uint32_t rva = 0x1000;
  // The section headers have to end by 0x400: in PE32+ they start at 392, so at most 15 of 40
  // bytes fit.
  std::size_t header = optional + optionalSize;
  for (const TestSection& section : sections) {
    for (std::size_t i = 0; i < section.Name.size() && i < 8; ++i) image[header + i] = section.Name[i];
    format::StoreU32(image.data() + header + 8, section.VirtualSize);
    format::StoreU32(image.data() + header + 12, rva);
    format::StoreU32(image.data() + header + 16, section.RawSize);
    format::StoreU32(image.data() + header + 20, static_cast<std::uint32_t>(image.size()));
    format::StoreU32(image.data() + header + 36, 0x40000040);  // initialized data, readable
    for (std::uint32_t i = 0; i < section.RawSize; ++i) image.push_back(static_cast<std::uint8_t>(i * 7 + rva));
    // Rounds up to whole pages: a VirtualSize of 0x1001 moves the next section 0x2000 further.
    rva += (section.VirtualSize + 0xFFF) / 0x1000 * 0x1000;
    header += 40;
  }
  format::StoreU32(image.data() + optional + 56, rva);  // SizeOfImage
  return image;
}

std::size_t DirectoryOffset(const format::Bytes& image, std::uint32_t index) {
  const bool pe32Plus = image[OptionalHeader()] == 0x0B && image[OptionalHeader() + 1] == 0x02;
  return OptionalHeader() + (pe32Plus ? 112 : 96) + 8 * index;
}

format::Bytes CertificateRecord(std::size_t dataSize) {
  format::Bytes record(8, 0);
  // The length leaves out the padding: 5 data bytes give a length of 13 in a 16-byte record.
  format::StoreU32(record.data(), static_cast<std::uint32_t>(8 + dataSize));
  Put16(record, 4, 0x0200);
  Put16(record, 6, 0x0002);
  for (std::size_t i = 0; i < dataSize; ++i) record.push_back(static_cast<std::uint8_t>(0x30 + i % 13));
  record.resize((record.size() + 7) / 8 * 8, 0);
  return record;
}

format::Bytes AttachCertificateTable(const format::Bytes& program, const format::Bytes& table) {
  format::Bytes signedProgram = program;
  // Padding comes first because the directory entry holds the table's file offset, which is the
  // size just before the insert.
  signedProgram.resize((signedProgram.size() + 7) / 8 * 8, 0);
  const std::size_t directory = DirectoryOffset(signedProgram, 4);
  format::StoreU32(signedProgram.data() + directory, static_cast<std::uint32_t>(signedProgram.size()));
  format::StoreU32(signedProgram.data() + directory + 4, static_cast<std::uint32_t>(table.size()));
  signedProgram.insert(signedProgram.end(), table.begin(), table.end());
  return signedProgram;
}

}  // namespace format_test
