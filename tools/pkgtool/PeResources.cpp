#include "PeResources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

#include "format/FormatError.h"
#include "format/LittleEndian.h"

namespace pkgtool {

namespace {

constexpr std::uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr std::uint32_t kNameFlag = 0x80000000u;
constexpr std::size_t kDirectorySize = 16;
constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
// A real program has a few hundred resources at most; the limit keeps a hostile tree cheap.
constexpr std::size_t kMaxEntries = 65536;

std::size_t AlignUp(std::size_t value, std::size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

class TreeReader {
 public:
  TreeReader(format::ByteView section, std::uint32_t sectionRva, std::uint32_t treeRva)
      : section_(section), sectionRva_(sectionRva) {
    if (treeRva < sectionRva || treeRva - sectionRva >= section.size) {
      throw format::FormatError("resource tree: its RVA " + std::to_string(treeRva) +
                                " lies outside the resource section");
    }
    tree_ = section.Sub(treeRva - sectionRva, section.size - (treeRva - sectionRva));
  }

  ResourceTable Read() {
    ResourceTable table;
    Resource path;
    ReadDirectory(0, 0, path, table);
    return table;
  }

 private:
  void ReadDirectory(std::uint32_t offset, int level, Resource& path, ResourceTable& table) {
    if (!visited_.insert(offset).second) Fail("directory at " + std::to_string(offset) + " is reached twice");
    format::ByteReader reader(tree_, "resource tree");
    reader.Seek(offset, "directory");
    reader.Skip(12, "directory header");
    const std::size_t count = static_cast<std::size_t>(reader.U16("NumberOfNamedEntries")) + reader.U16("NumberOfIdEntries");
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t name = reader.U32("entry Name");
      const std::uint32_t target = reader.U32("entry OffsetToData");
      const ResourceId id = (name & kNameFlag) != 0 ? ReadName(name & ~kNameFlag)
                                                    : ResourceId::Numbered(static_cast<std::uint16_t>(name));
      if (level == 0) path.Type = id;
      if (level == 1) path.Name = id;
      if (level == 2) path.Language = id.Number;
      const bool subdirectory = (target & kSubdirectoryFlag) != 0;
      if (subdirectory != (level < 2)) Fail("entry at level " + std::to_string(level + 1) + " has the wrong kind");
      if (subdirectory) {
        ReadDirectory(target & ~kSubdirectoryFlag, level + 1, path, table);
      } else {
        ReadData(target, path);
        if (table.Entries().size() >= kMaxEntries) Fail("more than " + std::to_string(kMaxEntries) + " resources");
        table.Put(path);
      }
    }
  }

  ResourceId ReadName(std::uint32_t offset) {
    format::ByteReader reader(tree_, "resource tree");
    reader.Seek(offset, "name string");
    const std::uint16_t length = reader.U16("name length");
    ResourceId id;
    for (std::uint16_t i = 0; i < length; ++i) id.Name.push_back(static_cast<char16_t>(reader.U16("name text")));
    if (id.Name.empty()) Fail("empty name at " + std::to_string(offset));
    return id;
  }

  void ReadData(std::uint32_t offset, Resource& path) {
    format::ByteReader reader(tree_, "resource tree");
    reader.Seek(offset, "data entry");
    const std::uint32_t rva = reader.U32("data entry OffsetToData");
    const std::uint32_t size = reader.U32("data entry Size");
    path.CodePage = reader.U32("data entry CodePage");
    if (rva < sectionRva_ || rva - sectionRva_ > section_.size || size > section_.size - (rva - sectionRva_)) {
      Fail("data of " + path.Type.Describe() + "/" + path.Name.Describe() + " (RVA " + std::to_string(rva) + ", " +
           std::to_string(size) + " bytes) lies outside the resource section");
    }
    path.Data = section_.Sub(rva - sectionRva_, size).ToBytes();
  }

  [[noreturn]] void Fail(const std::string& problem) const { throw format::FormatError("resource tree: " + problem); }

  format::ByteView section_;
  format::ByteView tree_;
  std::uint32_t sectionRva_;
  std::set<std::uint32_t> visited_;
};

// One directory of the tree being laid out: its entries' ids and where each leads.
struct LaidDirectory {
  std::vector<ResourceId> Ids;
  std::vector<std::size_t> Targets;  // index of a directory (levels 1-2) or of a resource (level 3)
  bool Leaves = false;
  std::size_t Offset = 0;
};

}  // namespace

ResourceId ResourceId::Numbered(std::uint16_t number) {
  ResourceId id;
  id.Number = number;
  return id;
}

ResourceId ResourceId::Named(const std::string& name) {
  ResourceId id;
  for (char c : name) id.Name.push_back(static_cast<char16_t>(std::toupper(static_cast<unsigned char>(c))));
  return id;
}

bool ResourceId::operator<(const ResourceId& other) const {
  if (IsName() != other.IsName()) return IsName();
  if (IsName()) return Name < other.Name;
  return Number < other.Number;
}

std::string ResourceId::Describe() const {
  if (!IsName()) return "#" + std::to_string(Number);
  std::string text;
  for (char16_t c : Name) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return text;
}

void ResourceTable::Put(Resource resource) {
  for (Resource& existing : entries_) {
    if (existing.Type == resource.Type && existing.Name == resource.Name && existing.Language == resource.Language) {
      existing = std::move(resource);
      return;
    }
  }
  entries_.push_back(std::move(resource));
}

void ResourceTable::PutOnly(Resource resource) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Resource& r) { return r.Type == resource.Type && r.Name == resource.Name; }),
                 entries_.end());
  entries_.push_back(std::move(resource));
}

void ResourceTable::RemoveType(const ResourceId& type) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Resource& r) { return r.Type == type; }),
                 entries_.end());
}

void ResourceTable::Remove(const Resource& resource) {
  const ResourceId type = resource.Type;
  const ResourceId name = resource.Name;
  const std::uint16_t language = resource.Language;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Resource& r) { return r.Type == type && r.Name == name && r.Language == language; }),
                 entries_.end());
}

const Resource* ResourceTable::Find(const ResourceId& type, const ResourceId& name) const {
  for (const Resource& resource : entries_) {
    if (resource.Type == type && resource.Name == name) return &resource;
  }
  return nullptr;
}

ResourceTable ParseResourceTree(format::ByteView section, std::uint32_t sectionRva, std::uint32_t treeRva) {
  return TreeReader(section, sectionRva, treeRva).Read();
}

format::Bytes BuildResourceTree(const ResourceTable& table, std::uint32_t sectionRva) {
  std::vector<const Resource*> sorted;
  for (const Resource& resource : table.Entries()) sorted.push_back(&resource);
  std::sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
    if (!(a->Type == b->Type)) return a->Type < b->Type;
    if (!(a->Name == b->Name)) return a->Name < b->Name;
    return a->Language < b->Language;
  });

  // Directories breadth first: the root, the name directories of each type, the language
  // directories of each name.
  std::vector<LaidDirectory> directories(1);
  std::vector<std::size_t> typeDirectories;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Resource& r = *sorted[i];
    if (i == 0 || !(sorted[i - 1]->Type == r.Type)) {
      directories[0].Ids.push_back(r.Type);
      directories[0].Targets.push_back(directories.size());
      typeDirectories.push_back(directories.size());
      directories.emplace_back();
    }
  }
  std::size_t type = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Resource& r = *sorted[i];
    if (i > 0 && !(sorted[i - 1]->Type == r.Type)) ++type;
    if (i == 0 || !(sorted[i - 1]->Type == r.Type) || !(sorted[i - 1]->Name == r.Name)) {
      LaidDirectory& names = directories[typeDirectories[type]];
      names.Ids.push_back(r.Name);
      names.Targets.push_back(directories.size());
      LaidDirectory languages;
      languages.Leaves = true;
      directories.push_back(languages);
    }
    LaidDirectory& languages = directories.back();
    languages.Ids.push_back(ResourceId::Numbered(r.Language));
    languages.Targets.push_back(i);
  }

  std::size_t position = 0;
  for (LaidDirectory& directory : directories) {
    directory.Offset = position;
    position += kDirectorySize + kEntrySize * directory.Ids.size();
  }
  const std::size_t dataEntries = position;
  position += kDataEntrySize * sorted.size();
  std::map<std::u16string, std::size_t> strings;
  for (const LaidDirectory& directory : directories) {
    for (const ResourceId& id : directory.Ids) {
      if (id.IsName() && strings.emplace(id.Name, position).second) position += 2 + 2 * id.Name.size();
    }
  }
  std::vector<std::size_t> dataOffsets;
  for (const Resource* r : sorted) {
    position = AlignUp(position, 8);
    dataOffsets.push_back(position);
    position += r->Data.size();
  }
  format::Checked32(static_cast<std::uint64_t>(sectionRva) + position, "resource section end");

  format::Bytes tree(AlignUp(position, 8), 0);
  auto put16 = [&](std::size_t at, std::uint16_t value) {
    tree[at] = static_cast<std::uint8_t>(value);
    tree[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  for (const LaidDirectory& directory : directories) {
    const auto named = std::count_if(directory.Ids.begin(), directory.Ids.end(), [](const ResourceId& id) { return id.IsName(); });
    put16(directory.Offset + 12, static_cast<std::uint16_t>(named));
    put16(directory.Offset + 14, static_cast<std::uint16_t>(directory.Ids.size() - named));
    for (std::size_t i = 0; i < directory.Ids.size(); ++i) {
      const std::size_t entry = directory.Offset + kDirectorySize + kEntrySize * i;
      const ResourceId& id = directory.Ids[i];
      format::StoreU32(tree.data() + entry, id.IsName() ? kNameFlag | static_cast<std::uint32_t>(strings.at(id.Name)) : id.Number);
      const std::uint32_t target =
          directory.Leaves ? static_cast<std::uint32_t>(dataEntries + kDataEntrySize * directory.Targets[i])
                           : kSubdirectoryFlag | static_cast<std::uint32_t>(directories[directory.Targets[i]].Offset);
      format::StoreU32(tree.data() + entry + 4, target);
    }
  }
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::size_t entry = dataEntries + kDataEntrySize * i;
    format::StoreU32(tree.data() + entry, sectionRva + static_cast<std::uint32_t>(dataOffsets[i]));
    format::StoreU32(tree.data() + entry + 4, static_cast<std::uint32_t>(sorted[i]->Data.size()));
    format::StoreU32(tree.data() + entry + 8, sorted[i]->CodePage);
    std::copy(sorted[i]->Data.begin(), sorted[i]->Data.end(), tree.begin() + static_cast<std::ptrdiff_t>(dataOffsets[i]));
  }
  for (const auto& [name, offset] : strings) {
    put16(offset, static_cast<std::uint16_t>(name.size()));
    for (std::size_t i = 0; i < name.size(); ++i) put16(offset + 2 + 2 * i, static_cast<std::uint16_t>(name[i]));
  }
  return tree;
}

}  // namespace pkgtool
