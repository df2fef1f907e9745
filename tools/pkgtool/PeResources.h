#pragma once
// The resource tree of a Windows program, read from and laid out into a resource section.
//
//   directory      16 bytes: Characteristics (4), TimeDateStamp (4), MajorVersion (2),
//                  MinorVersion (2), NumberOfNamedEntries (2), NumberOfIdEntries (2),
//                  then its entries, named ones first (sorted by name), then numbered ones
//                  (ascending):
//   entry          8 bytes: Name (4: an id, or with the top bit set the offset of a name string),
//                  OffsetToData (4: with the top bit set the offset of a subdirectory, else the
//                  offset of a data entry)
//   name string    Length (2, in UTF-16 units), then the UTF-16 text, no terminator
//   data entry     16 bytes: OffsetToData (4, an RVA), Size (4), CodePage (4), Reserved (4)
//
// Offsets are counted from the start of the resource tree, except the data entry's RVA. The tree
// has three levels: type, name, language. Windows looks names up case-insensitively and stores
// them in capitals, so names are kept in capitals here too.

#include <cstdint>
#include <string>
#include <vector>

#include "format/Bytes.h"

namespace pkgtool {

// A type, name or language: a number, or a name.
struct ResourceId {
  std::u16string Name;  // empty: the id is Number
  std::uint16_t Number = 0;

  static ResourceId Numbered(std::uint16_t number);
  // `name` is ASCII; it is stored in capitals.
  static ResourceId Named(const std::string& name);

  bool IsName() const { return !Name.empty(); }
  bool operator==(const ResourceId& other) const { return Name == other.Name && Number == other.Number; }
  // The directory order: names before numbers, names by their UTF-16 units, numbers ascending.
  bool operator<(const ResourceId& other) const;
  std::string Describe() const;  // "MEDIA" or "#14"
};

// Resource types used by the installer.
constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kIconGroupType = 14;
constexpr std::uint16_t kVersionType = 16;
constexpr std::uint16_t kManifestType = 24;
// Neutral language, and the language of the version and icon resources: Chinese (PRC).
constexpr std::uint16_t kNeutralLanguage = 0x0000;
constexpr std::uint16_t kChineseLanguage = 0x0804;

struct Resource {
  ResourceId Type;
  ResourceId Name;
  std::uint16_t Language = kNeutralLanguage;
  format::Bytes Data;
  std::uint32_t CodePage = 0;
};

class ResourceTable {
 public:
  const std::vector<Resource>& Entries() const { return entries_; }

  // Adds `resource`, replacing one of the same type, name and language.
  void Put(Resource resource);
  // Adds `resource` as the only one of its type and name: those in other languages go.
  void PutOnly(Resource resource);
  // Removes every resource of `type` (all names and languages).
  void RemoveType(const ResourceId& type);
  // Removes this very resource (same type, name and language).
  void Remove(const Resource& resource);
  // The resource of this type and name in any language, or nullptr.
  const Resource* Find(const ResourceId& type, const ResourceId& name) const;

 private:
  std::vector<Resource> entries_;
};

// Reads the tree at `treeRva` from `section`, the bytes of the section loaded at `sectionRva`.
// Throws format::FormatError naming what is damaged (an offset outside the section, a loop,
// a data entry outside the section).
ResourceTable ParseResourceTree(format::ByteView section, std::uint32_t sectionRva, std::uint32_t treeRva);

// Lays out `table` as the contents of a resource section loaded at `sectionRva`, the tree at
// its start. Throws format::FormatError when it does not fit 32-bit offsets.
format::Bytes BuildResourceTree(const ResourceTable& table, std::uint32_t sectionRva);

}  // namespace pkgtool
