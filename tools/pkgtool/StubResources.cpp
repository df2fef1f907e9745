#include "StubResources.h"

#include <algorithm>
#include <optional>
#include <string>

#include "format/ByteSource.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PeHeaders.h"

namespace pkgtool {

namespace {

constexpr std::uint32_t kRelocationDirectory = 5;
constexpr std::uint32_t kResourceCharacteristics = 0x40000040;  // initialized data, readable

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

bool Contains(const format::PeSection& section, std::uint32_t rva) {
  const std::uint32_t size = std::max(section.VirtualSize, section.SizeOfRawData);
  return rva >= section.VirtualAddress && rva - section.VirtualAddress < size;
}

std::optional<std::size_t> SectionOf(const format::PeHeaders& headers, std::uint32_t rva) {
  if (rva == 0) return std::nullopt;
  for (std::size_t i = 0; i < headers.Sections.size(); ++i) {
    if (Contains(headers.Sections[i], rva)) return i;
  }
  return std::nullopt;
}

format::PeHeaders ReadHeaders(const format::Bytes& image) {
  format::MemorySource source{format::ByteView(image)};
  return format::ReadPeHeaders(source);
}

format::ByteView SectionBytes(const format::Bytes& image, const format::PeSection& section) {
  if (static_cast<std::uint64_t>(section.PointerToRawData) + section.SizeOfRawData > image.size()) {
    throw format::FormatError("PE image: section " + section.Name + " lies beyond the end of the file");
  }
  return format::ByteView(image).Sub(section.PointerToRawData, section.SizeOfRawData);
}

void Put32(format::Bytes& image, std::uint64_t at, std::uint32_t value) { format::StoreU32(image.data() + at, value); }

void WriteSectionHeader(format::Bytes& image, std::uint64_t at, const format::PeSection& section) {
  std::fill(image.begin() + static_cast<std::ptrdiff_t>(at), image.begin() + static_cast<std::ptrdiff_t>(at + 8), 0);
  std::copy(section.Name.begin(), section.Name.begin() + std::min<std::size_t>(8, section.Name.size()),
            image.begin() + static_cast<std::ptrdiff_t>(at));
  Put32(image, at + 8, section.VirtualSize);
  Put32(image, at + 12, section.VirtualAddress);
  Put32(image, at + 16, section.SizeOfRawData);
  Put32(image, at + 20, section.PointerToRawData);
  Put32(image, at + 36, section.Characteristics);
}

}  // namespace

ResourceTable ReadImageResources(const format::Bytes& image) {
  const format::PeHeaders headers = ReadHeaders(image);
  const format::PeDataDirectory directory = headers.Directory(format::kResourceDirectory);
  const std::optional<std::size_t> index = SectionOf(headers, directory.VirtualAddress);
  if (!index) return {};
  const format::PeSection& section = headers.Sections[*index];
  return ParseResourceTree(SectionBytes(image, section), section.VirtualAddress, directory.VirtualAddress);
}

format::Bytes WriteImageResources(const format::Bytes& image, const ResourceTable& table) {
  const format::PeHeaders headers = ReadHeaders(image);
  if (headers.Directory(format::kCertificateDirectory).Size != 0) {
    throw format::FormatError("the stub is code-signed; build with the unsigned setup.exe and sign the finished "
                              "installer instead (its signature would not survive the change)");
  }
  if (image.size() > headers.ImageFileEnd()) {
    throw format::FormatError("the stub has " + std::to_string(image.size() - headers.ImageFileEnd()) +
                              " bytes behind its program image (a package already?); use the plain setup.exe");
  }
  // The PE format's own limits; anything else is a damaged header, not a layout to reproduce.
  auto powerOfTwo = [](std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; };
  if (!powerOfTwo(headers.FileAlignment) || headers.FileAlignment < 512 || headers.FileAlignment > 65536 ||
      !powerOfTwo(headers.SectionAlignment) || headers.SectionAlignment < headers.FileAlignment) {
    throw format::FormatError("PE image: FileAlignment " + std::to_string(headers.FileAlignment) +
                              " or SectionAlignment " + std::to_string(headers.SectionAlignment) + " is not valid");
  }
  if (headers.Directories.size() <= kRelocationDirectory) {
    throw format::FormatError("PE image: fewer than six data directories");
  }
  if (headers.ImageFileEnd() > image.size()) {
    throw format::FormatError("PE image: its sections reach beyond the end of the file");
  }
  const std::vector<format::PeSection>& sections = headers.Sections;
  for (std::size_t i = 1; i < sections.size(); ++i) {
    if (sections[i].VirtualAddress <= sections[i - 1].VirtualAddress) {
      throw format::FormatError("PE image: the sections are not in address order");
    }
  }

  // The sections that stay where they are, the resource section (if any) and the relocations
  // behind it, which move.
  const format::PeDataDirectory relocations = headers.Directory(kRelocationDirectory);
  const std::optional<std::size_t> resourceIndex = SectionOf(headers, headers.Directory(format::kResourceDirectory).VirtualAddress);
  const std::optional<std::size_t> relocationIndex = SectionOf(headers, relocations.VirtualAddress);
  std::size_t kept = sections.size();
  if (resourceIndex) {
    kept = *resourceIndex;
  } else if (relocationIndex && *relocationIndex + 1 == sections.size()) {
    kept = *relocationIndex;
  }
  for (std::size_t i = kept + (resourceIndex ? 1 : 0); i < sections.size(); ++i) {
    if (!relocationIndex || i != *relocationIndex) {
      throw format::FormatError("the stub's resource section is followed by section \"" + sections[i].Name +
                                "\"; only a stub whose resource section comes last (but for its relocations) "
                                "can be rewritten");
    }
  }
  const bool movesRelocations = relocationIndex && *relocationIndex >= kept;

  // Where the new resource section goes: in the old one's place, or where the relocations were,
  // or behind the last section.
  std::uint64_t rawStart = AlignUp(headers.ImageFileEnd(), headers.FileAlignment);
  std::uint64_t virtualStart = AlignUp(headers.SizeOfImage, headers.SectionAlignment);
  if (kept < sections.size()) {
    rawStart = sections[kept].PointerToRawData;
    virtualStart = sections[kept].VirtualAddress;
  }
  if (rawStart == 0 || rawStart < headers.SizeOfHeaders) {
    throw format::FormatError("PE image: the section behind which the resources go has no file data");
  }
  const std::size_t sectionCount = sections.size() + (resourceIndex ? 0 : 1);
  if (headers.SectionHeaderOffset(sectionCount) > headers.SizeOfHeaders) {
    throw format::FormatError("PE image: no room in the headers for a resource section header");
  }

  format::PeSection resource;
  resource.Name = ".rsrc";
  resource.Characteristics = resourceIndex ? sections[*resourceIndex].Characteristics : kResourceCharacteristics;
  resource.VirtualAddress = format::Checked32(virtualStart, "resource section address");
  const format::Bytes tree = BuildResourceTree(table, resource.VirtualAddress);
  resource.VirtualSize = static_cast<std::uint32_t>(tree.size());
  resource.SizeOfRawData = format::Checked32(AlignUp(tree.size(), headers.FileAlignment), "resource section size");
  resource.PointerToRawData = static_cast<std::uint32_t>(rawStart);

  format::Bytes result(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(rawStart, image.size())));
  result.resize(static_cast<std::size_t>(rawStart), 0);  // a last section whose file data is not padded to the alignment
  result.insert(result.end(), tree.begin(), tree.end());
  result.resize(static_cast<std::size_t>(rawStart) + resource.SizeOfRawData, 0);
  std::uint64_t virtualEnd = AlignUp(static_cast<std::uint64_t>(resource.VirtualAddress) + resource.VirtualSize,
                                     headers.SectionAlignment);

  std::vector<format::PeSection> layout(sections.begin(), sections.begin() + static_cast<std::ptrdiff_t>(kept));
  layout.push_back(resource);
  std::uint32_t relocationRva = relocations.VirtualAddress;
  if (movesRelocations) {
    format::PeSection moved = sections[*relocationIndex];
    const format::ByteView bytes = SectionBytes(image, moved);
    relocationRva = format::Checked32(virtualEnd + (relocations.VirtualAddress - moved.VirtualAddress), "relocations");
    moved.VirtualAddress = format::Checked32(virtualEnd, "relocation section address");
    moved.PointerToRawData = format::Checked32(result.size(), "relocation section offset");
    result.insert(result.end(), bytes.data, bytes.data + bytes.size);
    virtualEnd = AlignUp(virtualEnd + std::max(moved.VirtualSize, moved.SizeOfRawData), headers.SectionAlignment);
    layout.push_back(moved);
  }

  for (std::size_t i = kept; i < layout.size(); ++i) WriteSectionHeader(result, headers.SectionHeaderOffset(i), layout[i]);
  result[static_cast<std::size_t>(headers.NumberOfSectionsOffset())] = static_cast<std::uint8_t>(layout.size());
  result[static_cast<std::size_t>(headers.NumberOfSectionsOffset()) + 1] = static_cast<std::uint8_t>(layout.size() >> 8);
  Put32(result, headers.DirectoryOffset(format::kResourceDirectory), resource.VirtualAddress);
  Put32(result, headers.DirectoryOffset(format::kResourceDirectory) + 4, resource.VirtualSize);
  if (movesRelocations) Put32(result, headers.DirectoryOffset(kRelocationDirectory), relocationRva);
  Put32(result, headers.SizeOfImageOffset(), format::Checked32(virtualEnd, "SizeOfImage"));
  Put32(result, headers.CheckSumOffset(), format::PeCheckSum(format::ByteView(result), headers.CheckSumOffset()));
  return result;
}

void AddMediaResource(ResourceTable& resources, const format::Bytes& package) {
  Resource media;
  media.Type = ResourceId::Named("RCDATA");
  media.Name = ResourceId::Named("MEDIA");
  media.Language = kNeutralLanguage;
  media.Data = package;
  resources.PutOnly(std::move(media));
}

std::optional<format::Bytes> ReadMediaResource(format::ByteSource& program) {
  format::PeHeaders headers;
  try {
    headers = format::ReadPeHeaders(program);
  } catch (const format::FormatError&) {
    return std::nullopt;
  }
  const format::PeDataDirectory directory = headers.Directory(format::kResourceDirectory);
  const std::optional<std::size_t> index = SectionOf(headers, directory.VirtualAddress);
  if (!index) return std::nullopt;
  const format::PeSection& section = headers.Sections[*index];
  if (static_cast<std::uint64_t>(section.PointerToRawData) + section.SizeOfRawData > program.Size()) {
    throw format::FormatError("PE image: section " + section.Name + " lies beyond the end of the file");
  }
  format::Bytes bytes(section.SizeOfRawData);
  if (!bytes.empty()) program.ReadAt(section.PointerToRawData, bytes.data(), bytes.size());
  const ResourceTable resources = ParseResourceTree(format::ByteView(bytes), section.VirtualAddress, directory.VirtualAddress);
  const Resource* media = resources.Find(ResourceId::Named("RCDATA"), ResourceId::Named("MEDIA"));
  if (media == nullptr) return std::nullopt;
  return media->Data;
}

}  // namespace pkgtool
