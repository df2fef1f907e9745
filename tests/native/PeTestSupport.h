#pragma once
// Small PE images built in memory, for the tests of the certificate-table rule and of the
// resource editor: real header layouts, sections filled with a pattern.

#include <cstdint>
#include <string>
#include <vector>

#include "format/Bytes.h"

namespace format_test {

struct TestSection {
  std::string Name;
  std::uint32_t RawSize;      // multiple of the file alignment (0x200)
  std::uint32_t VirtualSize;
};

// A program image: headers of 0x400 bytes (file alignment 0x200, section alignment 0x1000,
// 16 data directories), then the sections one after another in file and memory.
format::Bytes BuildPeImage(const std::vector<TestSection>& sections, bool pe32Plus = true);

// Offset of data directory `index` in an image from BuildPeImage.
std::size_t DirectoryOffset(const format::Bytes& image, std::uint32_t index);

// One WIN_CERTIFICATE record (revision 0x0200, PKCS#7 signed data) with `dataSize` bytes of
// stand-in certificate data, padded to 8 bytes.
format::Bytes CertificateRecord(std::size_t dataSize);

// Signs `program` the way signing tools do: pads it to an 8-byte boundary, appends `table` and
// names it in data directory 4.
format::Bytes AttachCertificateTable(const format::Bytes& program, const format::Bytes& table);

}  // namespace format_test
