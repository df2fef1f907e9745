#pragma once
// What a manifest may say, in one table: every object and field with its type, its meaning and
// an example; the values of the choice fields and the flag bits; the settings sections and keys
// the installer reads, with the format of their values; and the words of the folder
// paths, shortcut locations and registry paths.
//
// Three users read it: the manifest reader and its checks (Manifest.cpp, ManifestChecks.cpp), the
// reference MANIFEST.md (ManifestReference.cpp) and the JSON Schema manifest.schema.json
// (ManifestSchema.cpp), so the documentation, the editor's completion and the checks can never
// tell different stories. All text is UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace pkgtool::vocabulary {

enum class FieldType {
  Text,       // JSON text, stored as GBK
  LocalPath,  // JSON text: a file or folder of the build machine, relative to the manifest's folder
  Integer,    // a whole number from Min to Max
  Choice,     // a whole number, one of Choices
  Flags,      // a whole number from 0 to 65535 made of the file flag bits
  FileDate,   // a day count, or local date-time text
  Patterns,   // an array of name patterns
  HexBytes,   // text of 2 x Max hexadecimal digits
  ByteList,   // an array of Max whole numbers from 0 to 255
  Object,     // an object: Of
  Array,      // an array of objects: Of (or OrElse for the elements that hold the field OrElseWhen)
  Computed,   // shown by dump, ignored when read: any value
};

struct ChoiceValue {
  int Value;
  const char* Meaning;
};

struct ObjectSpec;

struct FieldSpec {
  const char* Name = "";
  FieldType Type = FieldType::Text;
  const char* Meaning = "";
  const char* Example = "";  // a JSON value
  const char* Default = "";  // what a field left out means, in words; "" when it must be given or has none
  std::int64_t Min = 0, Max = 0;
  std::vector<ChoiceValue> Choices;
  const ObjectSpec* Of = nullptr;
  const ObjectSpec* OrElse = nullptr;
  const char* OrElseWhen = "";
};

struct ObjectSpec {
  const char* Name;     // heading in the reference, definition name in the schema
  const char* Meaning;
  std::vector<FieldSpec> Fields;
  const FieldSpec* Find(const std::string& name) const;
};

// The whole manifest; its fields lead to every other object.
const ObjectSpec& ManifestObject();
// Each element of "Files", "Settings", ... by the name of its array; nullptr for another name.
const ObjectSpec* ElementOf(const std::string& arrayName);
const ObjectSpec& FolderEntryObject();
const ObjectSpec& ModulesObject();
const ObjectSpec& InstallerObject();
const ObjectSpec& TrailerObject();
const ObjectSpec& TrailerEntryObject();
const ObjectSpec& HeadObject();

// The meanings of a choice field, as the reader's messages list them ("0 file, 1 folder, ...").
std::string ChoiceList(const FieldSpec& field);

struct FlagBit {
  std::uint16_t Bit;
  const char* Name;
  const char* Meaning;
};
const std::vector<FlagBit>& FileFlags();

// The formats of setting values.
enum class ValueFormat {
  Text,
  YesNo,             // exactly 是 (yes) or 否 (no)
  Uninstaller,       // 启用 (enabled) or 禁用 (disabled)
  WebAddress,        // http://... or https://...
  SupportFile,       // the FileName of a support file (FileType 2)
  Picture,           // the FileName of a JPEG support file
  FolderSpec,        // a folder path (see FolderPrefixes)
  ShortcutLocation,  // a location word, then sub-folders
  InstallPath,       // a path with the install-path macros
  StartMenuName,     // a folder name, or exactly %产品名称%
  UninstallName,     // a file name, may hold %产品名称%
  CaptionAndFile,    // "caption,file": the FileName of an installed file (FileType 0)
  CaptionAndAddress, // "caption,address"
  InstallSearch,     // eight comma-separated items
  Languages,         // a comma list of language names
};

struct FormatSpec {
  ValueFormat Format;
  const char* Name;         // short name in the reference
  const char* Description;  // what the value must look like
};
const FormatSpec& FormatOf(ValueFormat format);
const std::vector<FormatSpec>& Formats();

struct SectionSpec {
  const char* Name;  // "" for the general settings
  std::uint8_t Kind; // the Kind its entries are written with
  bool Page;         // a wizard page: may also be listed (Kind 3) and has the key 图片
  const char* Meaning;
};
const std::vector<SectionSpec>& Sections();
const SectionSpec* FindSection(const std::string& name);

struct KeySpec {
  const char* Section;
  const char* Key;
  ValueFormat Format;
  const char* Meaning;
  const char* Example;  // a value, as the manifest writes it (UTF-8, JSON escapes not applied)
};
// Every key the installer reads, section by section in the order of Sections(); "图片" appears in
// each page section.
const std::vector<KeySpec>& Keys();
const KeySpec* FindKey(const std::string& section, const std::string& key);

struct WordSpec {
  const char* Word;
  const char* Meaning;
};
// The folder prefixes of DestDir and of the uninstaller's folder, in the order they are tested.
const std::vector<WordSpec>& FolderPrefixes();
// The first piece of a shortcut's Location.
const std::vector<WordSpec>& LocationWords();
// The root keys of KeyPath (its second piece), CheckKey and the install-folder search (first piece).
const std::vector<WordSpec>& RegistryRoots();
// The macros of 安装文件夹/默认安装路径, each only as a whole piece of the path.
const std::vector<WordSpec>& InstallPathMacros();
// The placeholders of a string registry value (ValueName and ValueData).
const std::vector<WordSpec>& RegistryPlaceholders();
// The eight items of 安装文件夹/自动定位默认安装路径.
const std::vector<WordSpec>& InstallSearchItems();

// What each FileType is for, at more length than the choice's meaning: the reference explains
// them so.
const std::vector<WordSpec>& FileTypeNotes();
// How each ValueType's ValueData is written.
const std::vector<WordSpec>& ValueTypeNotes();

// The mark of a value `pkgtool new` leaves for the author to fill in; the checks refuse a manifest
// that still holds one.
constexpr const char* kPlaceholderMark = "TODO:";

}  // namespace pkgtool::vocabulary
