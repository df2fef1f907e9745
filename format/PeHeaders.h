#pragma once
// The headers of a Windows program file (PE image), as far as the package code needs them:
// finding the certificate table of a signed program, and rewriting a stub's resources.
//
//   offset 0        DOS header: "MZ" ... e_lfanew (4 bytes at 0x3C) = offset of the NT headers
//   e_lfanew        "PE\0\0"
//   +4              file header, 20 bytes: Machine (2), NumberOfSections (2), TimeDateStamp (4),
//                   PointerToSymbolTable (4), NumberOfSymbols (4), SizeOfOptionalHeader (2),
//                   Characteristics (2)
//   +24             optional header (SizeOfOptionalHeader bytes), Magic 0x10B (PE32) or 0x20B (PE32+):
//                     +32 SectionAlignment (4)   +36 FileAlignment (4)   +56 SizeOfImage (4)
//                     +60 SizeOfHeaders (4)      +64 CheckSum (4)
//                     +92 / +108 NumberOfRvaAndSizes (4), then the data directories, 8 bytes each:
//                     VirtualAddress (4), Size (4); PE32 from +96, PE32+ from +112
//   +24+SizeOfOptionalHeader   section table, NumberOfSections entries of 40 bytes:
//                     Name (8), VirtualSize (4), VirtualAddress (4), SizeOfRawData (4),
//                     PointerToRawData (4), 12 bytes of relocation and line-number fields,
//                     Characteristics (4)
//
// Data directory 2 is the resource table (an RVA); data directory 4, the certificate table, is
// the exception: its "VirtualAddress" is a file offset, because the table is not loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/ByteSource.h"
#include "format/Bytes.h"

namespace format {

constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kCertificateDirectory = 4;

struct PeDataDirectory {
  std::uint32_t VirtualAddress = 0;  // an RVA; a file offset for the certificate table
  std::uint32_t Size = 0;
};

struct PeSection {
  std::string Name;  // up to 8 bytes, without the zero padding
  std::uint32_t VirtualSize = 0;
  std::uint32_t VirtualAddress = 0;
  std::uint32_t SizeOfRawData = 0;
  std::uint32_t PointerToRawData = 0;
  std::uint32_t Characteristics = 0;
};

struct PeHeaders {
  std::uint32_t NtOffset = 0;  // e_lfanew: where "PE\0\0" stands
  std::uint16_t Machine = 0;
  bool Pe32Plus = false;
  std::uint16_t SizeOfOptionalHeader = 0;
  std::uint32_t SectionAlignment = 0;
  std::uint32_t FileAlignment = 0;
  std::uint32_t SizeOfImage = 0;
  std::uint32_t SizeOfHeaders = 0;
  std::uint32_t CheckSum = 0;
  std::vector<PeDataDirectory> Directories;  // NumberOfRvaAndSizes entries (at most 16 read)
  std::vector<PeSection> Sections;

  // File offsets of fields, for editing the headers in place.
  std::uint64_t OptionalHeaderOffset() const { return NtOffset + 24u; }
  std::uint64_t CheckSumOffset() const { return OptionalHeaderOffset() + 64; }
  std::uint64_t SizeOfImageOffset() const { return OptionalHeaderOffset() + 56; }
  std::uint64_t NumberOfSectionsOffset() const { return NtOffset + 6u; }
  std::uint64_t DirectoryOffset(std::uint32_t index) const {
    return OptionalHeaderOffset() + (Pe32Plus ? 112u : 96u) + 8u * index;
  }
  std::uint64_t SectionTableOffset() const { return OptionalHeaderOffset() + SizeOfOptionalHeader; }
  std::uint64_t SectionHeaderOffset(std::size_t index) const { return SectionTableOffset() + 40u * index; }

  // The directory `index`, or an empty one when the header has fewer directories.
  PeDataDirectory Directory(std::uint32_t index) const {
    return index < Directories.size() ? Directories[index] : PeDataDirectory{};
  }
  // The end of the last section's raw data in the file (at least SizeOfHeaders): where the
  // image ends and data appended to the program begins.
  std::uint64_t ImageFileEnd() const;
};

// Reads the headers of `file`. Throws FormatError naming the field when the file is not a PE
// image or a header field does not fit the file.
PeHeaders ReadPeHeaders(ByteSource& file);

// The PE checksum of a whole image: the 16-bit ones' complement sum of its little-endian words
// (a last odd byte padded with zero) with the CheckSum field itself counted as zero, plus the
// file length. `checkSumOffset` is PeHeaders::CheckSumOffset().
std::uint32_t PeCheckSum(ByteView image, std::uint64_t checkSumOffset);
// The same over a whole file, read piece by piece.
std::uint32_t PeCheckSum(ByteSource& file, std::uint64_t checkSumOffset);

}  // namespace format
