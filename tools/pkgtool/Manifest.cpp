#include "Manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <iomanip>
#include <sstream>

#include "FileDate.h"
#include "FolderEntry.h"
#include "GbkConversion.h"
#include "HostFiles.h"
#include "PlatformFiles.h"
#include "StarterManifest.h"
#include "format/LittleEndian.h"
#include "text/FileNames.h"
#include "text/GbkText.h"

namespace pkgtool {

namespace {

using Json = nlohmann::json;

std::string Child(const std::string& path, const std::string& key) { return path + "/" + key; }
std::string Child(const std::string& path, std::size_t index) { return path + "/" + std::to_string(index); }

// The FileNo a file entry gives (nullptr: none, the entry is numbered) and its JSON pointer.
struct GivenFileNo {
  const Json* value;
  std::string path;
};

// Reads the fields of one JSON object, remembering which were read, so that Finish can name any
// field that is not part of the manifest's schema.
class ObjectReader {
 public:
  ObjectReader(const Json& object, std::string path) : object_(object), path_(std::move(path)) {
    if (!object_.is_object()) throw ManifestError(path_, "expected an object");
  }

  const std::string& Path() const { return path_; }

  const Json* Find(const std::string& key) {
    known_.insert(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  // Fields shown by dump that a build computes itself.
  void Ignore(std::initializer_list<const char*> keys) { known_.insert(keys.begin(), keys.end()); }

  // GBK text of a UTF-8 string field; "" when absent.
  std::string Text(const std::string& key) {
    const Json* value = Find(key);
    if (value == nullptr) return {};
    return TextValue(*value, Child(path_, key));
  }

  static std::string TextValue(const Json& value, const std::string& path) {
    if (!value.is_string()) throw ManifestError(path, "expected text");
    try {
      return Utf8ToGbk(value.get<std::string>());
    } catch (const TextError& error) {
      throw ManifestError(path, error.what());
    }
  }

  // A whole number within [low, high]; `fallback` when absent.
  template <typename T>
  T Number(const std::string& key, T fallback, std::int64_t low = std::numeric_limits<T>::min(),
           std::int64_t high = static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
    const Json* value = Find(key);
    if (value == nullptr) return fallback;
    return static_cast<T>(NumberValue(*value, Child(path_, key), low, high));
  }

  static std::int64_t NumberValue(const Json& value, const std::string& path, std::int64_t low, std::int64_t high) {
    bool inRange = false;
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
      const std::uint64_t raw = value.get<std::uint64_t>();
      inRange = raw <= static_cast<std::uint64_t>(high);
      number = static_cast<std::int64_t>(raw);
    } else if (value.is_number_integer()) {
      number = value.get<std::int64_t>();
      inRange = number >= low && number <= high;
    } else {
      throw ManifestError(path, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    if (!inRange) {
      throw ManifestError(path, value.dump() + " is out of range (" + std::to_string(low) + " to " +
                                    std::to_string(high) + ")");
    }
    return number;
  }

  // A byte field whose values each have a meaning (FileType, Kind, ...): `fallback` when absent;
  // any other number is an error listing the meanings.
  std::uint8_t Choice(const std::string& key, std::uint8_t fallback, std::initializer_list<const char*> meanings) {
    const Json* value = Find(key);
    if (value == nullptr) return fallback;
    const std::string path = Child(path_, key);
    std::string list;
    std::uint8_t number = 0;
    for (const char* meaning : meanings) {
      list += (list.empty() ? "" : ", ") + std::to_string(number++) + " " + meaning;
    }
    if (!value->is_number_integer() || value->get<std::int64_t>() < 0 ||
        value->get<std::int64_t>() >= static_cast<std::int64_t>(meanings.size())) {
      throw ManifestError(path, value->dump() + " is not one of the defined values: " + list);
    }
    return static_cast<std::uint8_t>(value->get<std::int64_t>());
  }

  void Finish() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (known_.count(it.key()) == 0) throw ManifestError(Child(path_, it.key()), "unknown field");
    }
  }

 private:
  const Json& object_;
  std::string path_;
  std::set<std::string> known_;
};

// Calls `read` for each element of the array field `key` (absent: none).
template <typename Read>
void ForEach(ObjectReader& parent, const std::string& key, Read read) {
  const Json* array = parent.Find(key);
  if (array == nullptr) return;
  const std::string path = Child(parent.Path(), key);
  if (!array->is_array()) throw ManifestError(path, "expected an array");
  for (std::size_t i = 0; i < array->size(); ++i) {
    ObjectReader element((*array)[i], Child(path, i));
    read(element);
    element.Finish();
  }
}

std::filesystem::path LocalPath(const Json& value, const std::string& path, const std::filesystem::path& base) {
  if (!value.is_string()) throw ManifestError(path, "expected a file path");
  const std::string text = value.get<std::string>();
  if (text.empty()) return {};
  return base / std::filesystem::u8path(text);
}

std::optional<std::filesystem::path> ModulePath(ObjectReader& modules, const char* key,
                                                const std::filesystem::path& base) {
  const Json* value = modules.Find(key);
  if (value == nullptr) return std::nullopt;
  const std::string path = Child(modules.Path(), key);
  std::filesystem::path file = LocalPath(*value, path, base);
  if (!file.empty() && !std::filesystem::is_regular_file(file)) {
    throw ManifestError(path, "the file " + PathText(file) + " does not exist");
  }
  return file;
}

InstallerInfo ReadInstaller(ObjectReader& reader, const std::filesystem::path& base) {
  InstallerInfo info;
  if (const Json* icon = reader.Find("Icon")) {
    const std::string path = Child(reader.Path(), "Icon");
    const std::filesystem::path file = LocalPath(*icon, path, base);
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
      throw ManifestError(path, "the icon file " + PathText(file) + " does not exist");
    }
    info.Icon = file;
    try {
      info.IconFile = ReadWholeFile(file);
      CheckIconFile(info.IconFile);
    } catch (const std::exception& error) {
      throw ManifestError(path, PathText(file) + ": " + error.what());
    }
  }
  auto text = [&](const char* key, std::optional<std::string>& field) {
    if (reader.Find(key) != nullptr) field = reader.Text(key);
  };
  text("FileVersion", info.FileVersion);
  text("ProductVersion", info.ProductVersion);
  text("ProductName", info.ProductName);
  text("CompanyName", info.CompanyName);
  text("FileDescription", info.FileDescription);
  text("LegalCopyright", info.LegalCopyright);
  return info;
}

void ReadTrailer(ObjectReader& trailer, BuildManifest& manifest) {
  format::TPACKAGE_TRAILER& t = manifest.Trailer;
  t.Marker = trailer.Number<std::uint32_t>("Marker", format::kPackageMarker);
  t.Reserved = trailer.Number<std::uint32_t>("Reserved", 0);
  if (const Json* method = trailer.Find("Method")) {
    manifest.Method = static_cast<std::uint8_t>(ObjectReader::NumberValue(*method, Child(trailer.Path(), "Method"), 0, 2));
  }
  if (const Json* padding = trailer.Find("Padding")) {
    const std::string path = Child(trailer.Path(), "Padding");
    if (!padding->is_array() || padding->size() != 3) throw ManifestError(path, "expected an array of 3 bytes");
    for (std::size_t i = 0; i < 3; ++i) {
      t.Padding[i] = static_cast<std::uint8_t>(ObjectReader::NumberValue((*padding)[i], Child(path, i), 0, 255));
    }
  }
  struct {
    const char* name;
    format::TPACKAGE_ENTRY* entry;
  } entries[] = {{"BlockTable", &t.BlockTable}, {"Settings", &t.Settings},   {"Decompressor", &t.Decompressor},
                 {"CodecLibrary", &t.CodecLibrary}, {"Player", &t.Player}, {"InfoBlock", &t.InfoBlock},
                 {"Uninstaller", &t.Uninstaller}};
  for (const auto& e : entries) {
    const Json* value = trailer.Find(e.name);
    if (value == nullptr) continue;
    ObjectReader entry(*value, Child(trailer.Path(), e.name));
    entry.Ignore({"Offset", "Length"});
    // BlockTable.Count is the number of block records; the other counts are never read.
    const std::uint32_t count = entry.Number<std::uint32_t>("Count", 0);
    if (std::string(e.name) != "BlockTable") e.entry->Count = count;
    entry.Finish();
  }
}

void ReadHead(ObjectReader& head, format::TCOMPILE_HEAD_DATA& h) {
  h.FormatVersion = head.Number<std::uint32_t>("FormatVersion", format::kSettingsFormatVersion);
  h.Reserved = head.Number<std::uint32_t>("Reserved", 0);
  h.Reserved1 = head.Text("Reserved1");
  h.Reserved2 = head.Text("Reserved2");
  head.Ignore({"InfoCount", "InfoOffset", "InfoBytes", "FilesCount", "FilesOffset", "FilesBytes", "RegCount",
               "RegOffset", "RegBytes", "ShortcutCount", "ShortcutOffset", "ShortcutBytes", "ComponentCount",
               "ComponentOffset", "ComponentBytes"});
  if (h.Reserved1.size() > format::kCountedFieldMaxText) {
    throw ManifestError(Child(head.Path(), "Reserved1"), "longer than 255 bytes in GBK");
  }
  if (h.Reserved2.size() > format::kCountedFieldMaxText) {
    throw ManifestError(Child(head.Path(), "Reserved2"), "longer than 255 bytes in GBK");
  }
}

format::Bytes HexBytes(const Json& value, const std::string& path, std::size_t size) {
  if (!value.is_string() || value.get<std::string>().size() != 2 * size) {
    throw ManifestError(path, "expected " + std::to_string(2 * size) + " hexadecimal digits");
  }
  const std::string text = value.get<std::string>();
  format::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    unsigned int byte = 0;
    if (std::sscanf(text.c_str() + 2 * i, "%2x", &byte) != 1 || !std::isxdigit(static_cast<unsigned char>(text[2 * i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[2 * i + 1]))) {
      throw ManifestError(path, "expected " + std::to_string(2 * size) + " hexadecimal digits");
    }
    bytes[i] = static_cast<std::uint8_t>(byte);
  }
  return bytes;
}

const char* const kUnsettableDate =
    " lies outside the years 1980 to 2107, which the installer can give a file; the installed file keeps "
    "the time it is written at";

// A FileDate for a message: its date-time text when it has one, else the number.
std::string DateText(double dayCount) {
  if (const std::optional<std::string> text = FormatLocalDateTime(dayCount)) return *text;
  std::ostringstream number;
  number << std::setprecision(15) << dayCount;
  return number.str();
}

// A file's FileDate: a day count, or local date-time text.
double ReadFileDate(const Json& date, const std::string& path) {
  if (date.is_number()) return date.get<double>();
  if (date.is_string()) {
    if (const std::optional<double> parsed = ParseLocalDateTime(date.get<std::string>())) return *parsed;
  }
  throw ManifestError(path, "expected a day count or local date-time text YYYY-MM-DDTHH:MM:SS");
}

std::vector<std::string> ReadPatterns(ObjectReader& entry, const std::string& key) {
  std::vector<std::string> patterns;
  const Json* list = entry.Find(key);
  if (list == nullptr) return patterns;
  const std::string path = Child(entry.Path(), key);
  if (!list->is_array()) throw ManifestError(path, "expected an array of patterns");
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_string() || (*list)[i].get<std::string>().empty()) {
      throw ManifestError(Child(path, i), "expected a pattern such as \"*.pdb\" or \"cache/**\"");
    }
    patterns.push_back((*list)[i].get<std::string>());
  }
  return patterns;
}

// setup refuses to load a package holding a record it cannot use by its name ("..", a device
// name such as CON or nul.txt, a trailing dot or blank, a character Windows forbids): built anyway,
// such a package passes every check here and fails on every machine. The rule is setup's own.
void CheckRecordName(const format::TCOMPILE_FILE_DATA& file, const std::string& path, const std::string& what) {
  const std::string problem = FileRecordNameProblem(file.FileName, file.FileType);
  if (!problem.empty()) throw ManifestError(path, what + "the installer refuses this record: " + GbkToUtf8(problem));
}

// A folder entry (FolderEntry.h) becomes its records, numbered later like the others.
void ReadFolderEntry(ObjectReader& entry, const Json& folderText, const std::filesystem::path& base,
                     BuildManifest& manifest, std::vector<GivenFileNo>& givenFileNos) {
  const std::string folderPath = Child(entry.Path(), "Folder");
  FolderEntry folder;
  folder.Folder = LocalPath(folderText, folderPath, base);
  std::error_code error;
  if (folder.Folder.empty() || !std::filesystem::is_directory(folder.Folder, error)) {
    throw ManifestError(folderPath, "the folder " + PathText(folder.Folder) + " does not exist");
  }
  if (entry.Find("FileName") != nullptr) {
    folder.BuildPath = entry.Text("FileName");
  } else {
    std::string written = folderText.get<std::string>();
    std::replace(written.begin(), written.end(), '/', '\\');
    folder.BuildPath = ObjectReader::TextValue(Json(written), folderPath);
  }
  folder.DestDir = entry.Text("DestDir");
  folder.OSVersions = entry.Text("OSVersions");
  folder.Flags = entry.Number<std::uint16_t>("Flags", 0);
  if (const Json* date = entry.Find("FileDate")) folder.FileDate = ReadFileDate(*date, Child(entry.Path(), "FileDate"));
  folder.Include = ReadPatterns(entry, "Include");
  folder.Exclude = ReadPatterns(entry, "Exclude");
  FolderExpansion expansion;
  try {
    expansion = ExpandFolder(folder);
  } catch (const TextError& problem) {
    throw ManifestError(folderPath, problem.what());
  }
  for (const std::string& skipped : expansion.Skipped) {
    manifest.Warnings.push_back(folderPath + ": skipped " + skipped);
  }
  if (folder.FileDate) {
    if (!InstallerCanSetFileDate(*folder.FileDate)) {
      manifest.Warnings.push_back(Child(entry.Path(), "FileDate") + ": " + DateText(*folder.FileDate) +
                                  kUnsettableDate);
    }
  } else {
    // One warning for the whole folder: a tree from a build that stamps every file alike would
    // otherwise give one per file.
    std::size_t unsettable = 0;
    const ExpandedRecord* first = nullptr;
    for (const ExpandedRecord& record : expansion.Records) {
      if (record.Record.FileType != format::file_type::kFile || InstallerCanSetFileDate(record.Record.FileDate)) continue;
      if (first == nullptr) first = &record;
      ++unsettable;
    }
    if (first != nullptr) {
      manifest.Warnings.push_back(folderPath + ": the modification time of " + PathText(first->Source) +
                                  (unsettable > 1 ? " and " + std::to_string(unsettable - 1) + " more" : "") +
                                  kUnsettableDate);
    }
  }
  for (ExpandedRecord& record : expansion.Records) {
    CheckRecordName(record.Record, folderPath, "the file " + PathText(record.Source) + ": ");
    manifest.Settings.Files.push_back(std::move(record.Record));
    manifest.Sources.push_back(std::move(record.Source));
    givenFileNos.push_back({nullptr, {}});
  }
}

void ReadFile(ObjectReader& entry, const std::filesystem::path& base, BuildManifest& manifest,
              std::vector<GivenFileNo>& givenFileNos) {
  if (const Json* folderText = entry.Find("Folder")) {
    ReadFolderEntry(entry, *folderText, base, manifest, givenFileNos);
    return;
  }
  format::TCOMPILE_FILE_DATA file;
  givenFileNos.push_back({entry.Find("FileNo"), Child(entry.Path(), "FileNo")});
  file.FileName = entry.Text("FileName");
  file.DestDir = entry.Text("DestDir");
  file.OSVersions = entry.Text("OSVersions");
  file.FileType = entry.Choice("FileType", format::file_type::kFile, {"file", "folder", "support file", "support file in a folder of its own",
                                               "language pack"});
  file.Flags = entry.Number<std::uint16_t>("Flags", 0);

  std::filesystem::path source;
  if (const Json* value = entry.Find("Source")) source = LocalPath(*value, Child(entry.Path(), "Source"), base);
  const bool folder = source.empty();
  if (folder && file.FileType != format::file_type::kFolder) {
    throw ManifestError(Child(entry.Path(), "Source"), "missing: only folders (FileType 1) have no source file");
  }
  if (!folder && file.FileType == format::file_type::kFolder) {
    throw ManifestError(Child(entry.Path(), "Source"), "a folder (FileType 1) has no source file");
  }
  if (!folder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error)) {
      throw ManifestError(Child(entry.Path(), "Source"), "the file " + PathText(source) + " does not exist");
    }
  }
  const std::int64_t actualSize =
      folder ? -1 : static_cast<std::int64_t>(std::filesystem::file_size(source));
  file.FileSize = actualSize;
  if (const Json* size = entry.Find("FileSize")) {
    const std::int64_t given = ObjectReader::NumberValue(*size, Child(entry.Path(), "FileSize"), -1,
                                                         std::numeric_limits<std::int64_t>::max());
    if (given != actualSize) {
      throw ManifestError(Child(entry.Path(), "FileSize"), std::to_string(given) + " differs from the " +
                                                               (folder ? std::string("folder's -1") :
                                                                         "source's " + std::to_string(actualSize)));
    }
  }

  if (!folder && GbkFileNamePart(file.FileName).empty()) {
    throw ManifestError(Child(entry.Path(), "FileName"),
                        "a file needs a name: its path on the build machine, whose last part is the installed "
                        "file's name (such as \"D:\\build\\app.exe\")");
  }
  CheckRecordName(file, Child(entry.Path(), "FileName"), "");
  const Json* date = entry.Find("FileDate");
  if (date == nullptr) {
    file.FileDate = folder ? -1.0 : FileModificationDayCount(source);
  } else {
    file.FileDate = ReadFileDate(*date, Child(entry.Path(), "FileDate"));
  }
  if (file.FileType == format::file_type::kFile && !InstallerCanSetFileDate(file.FileDate)) {
    manifest.Warnings.push_back(
        (date != nullptr ? Child(entry.Path(), "FileDate") + ": " + DateText(file.FileDate)
                         : Child(entry.Path(), "Source") + ": the modification time of " + PathText(source)) +
        kUnsettableDate);
  }
  manifest.Settings.Files.push_back(file);
  manifest.Sources.push_back(source);
}

// Gives each file its FileNo: the given one, or else the next number from 1 that no entry uses.
void NumberFiles(std::vector<format::TCOMPILE_FILE_DATA>& files, const std::vector<GivenFileNo>& given) {
  std::set<std::uint32_t> used;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (given[i].value == nullptr) continue;
    const std::string& path = given[i].path;
    files[i].FileNo = static_cast<std::uint32_t>(ObjectReader::NumberValue(*given[i].value, path, 0, 0xFFFFFFFF));
    if (!used.insert(files[i].FileNo).second) {
      throw ManifestError(path, "FileNo " + std::to_string(files[i].FileNo) + " is used by another file");
    }
  }
  std::uint32_t next = 1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (given[i].value != nullptr) continue;
    while (used.count(next) != 0) ++next;
    files[i].FileNo = next;
    used.insert(next);
  }
}

// Whether the installer writes the uninstaller and its entry: the first "Compile"/"卸载程序"
// setting (section letters in any case, as the installer looks it up) holds exactly "启用".
bool UninstallerEnabled(const format::SettingsBlock& settings) {
  const std::string key = Utf8ToGbk("卸载程序");
  for (const format::TCOMPILE_INFO_DATA& info : settings.Infos) {
    if (gbk::EqualsIgnoreAsciiCase(info.Section, "Compile") && info.Key == key) return info.Value == Utf8ToGbk("启用");
  }
  return false;
}

// With the uninstaller enabled, the key names the product's entry in the Windows list of
// installed programs. Left empty, the installer would write that entry's values into the list's
// own key; a new key made on every build would give every version an entry of its own. So the
// author chooses one, once per product; the message offers a fresh one.
void CheckUninstallKey(const format::SettingsBlock& settings) {
  const std::string& key = settings.Head.UninstallKey;
  if (!UninstallerEnabled(settings)) return;
  if (key.empty()) {
    throw ManifestError("/UninstallKey", "missing: the uninstaller is enabled (Compile/卸载程序 is \"启用\"), and the "
                                         "key names the product's entry in the Windows list of installed programs. "
                                         "Add \"UninstallKey\": \"" + NewUninstallKey() +
                                         "\" (a new GUID made now) and keep it for every later version of the product");
  }
  // A real backslash, not the second byte of a Chinese character.
  if (gbk::Find(key, "\\") != gbk::npos) {
    throw ManifestError("/UninstallKey", "a name, not a path: a backslash would put the entry below the list of "
                                         "installed programs, where Windows does not show it");
  }
}

}  // namespace

BuildManifest LoadManifest(const std::filesystem::path& manifestFile) {
  std::ifstream stream(manifestFile, std::ios::binary);
  if (!stream) throw ManifestError("", "cannot open the manifest " + PathText(manifestFile));
  Json document;
  try {
    document = Json::parse(stream);
  } catch (const Json::parse_error& error) {
    throw ManifestError("", std::string("not valid JSON: ") + error.what());
  }
  const std::filesystem::path base = manifestFile.parent_path();
  BuildManifest manifest;
  manifest.Trailer.Marker = format::kPackageMarker;
  format::SettingsBlock& settings = manifest.Settings;

  ObjectReader root(document, "");
  root.Ignore({"Form", "Blocks"});
  settings.Head.UninstallKey = root.Text("UninstallKey");
  if (settings.Head.UninstallKey.size() > format::kCountedFieldMaxText) {
    throw ManifestError("/UninstallKey", "longer than 255 bytes");
  }
  if (const Json* head = root.Find("Head")) {
    ObjectReader reader(*head, "/Head");
    ReadHead(reader, settings.Head);
    reader.Finish();
  }
  if (const Json* trailer = root.Find("Trailer")) {
    ObjectReader reader(*trailer, "/Trailer");
    ReadTrailer(reader, manifest);
    reader.Finish();
  }
  if (const Json* leadIn = root.Find("LeadIn")) manifest.LeadIn = HexBytes(*leadIn, "/LeadIn", format::kLeadInSize);

  ForEach(root, "Settings", [&](ObjectReader& entry) {
    settings.Infos.push_back({entry.Text("Section"), entry.Text("Key"), entry.Text("Value"),
                              entry.Choice("Kind", format::info_kind::kGeneral, {"general setting", "page setting", "build setting",
                                                       "page-list entry"})});
  });
  std::vector<GivenFileNo> givenFileNos;
  ForEach(root, "Files", [&](ObjectReader& entry) { ReadFile(entry, base, manifest, givenFileNos); });
  NumberFiles(settings.Files, givenFileNos);
  ForEach(root, "Registry", [&](ObjectReader& entry) {
    format::TCOMPILE_REG_DATA reg;
    reg.KeyPath = entry.Text("KeyPath");
    reg.ValueName = entry.Text("ValueName");
    reg.ValueData = entry.Text("ValueData");
    reg.Reserved = entry.Text("Reserved");
    reg.ValueType = entry.Choice("ValueType", format::value_type::kString, {"string", "32-bit number in hexadecimal",
                                                  "binary as hexadecimal byte pairs"});
    settings.Regs.push_back(reg);
  });
  ForEach(root, "Shortcuts", [&](ObjectReader& entry) {
    format::TCOMPILE_SHOTCUT_DATA link;
    link.Location = entry.Text("Location");
    link.Name = entry.Text("Name");
    link.Target = entry.Text("Target");
    link.Arguments = entry.Text("Arguments");
    link.Description = entry.Text("Description");
    link.IconFile = entry.Text("IconFile");
    link.Kind = entry.Choice("Kind", format::shortcut_kind::kLink, {"link to a program", "Internet shortcut",
                                         "link made only when Target is not empty"});
    settings.Shortcuts.push_back(link);
  });
  ForEach(root, "Components", [&](ObjectReader& entry) {
    format::TCOMPILE_COMPONENT_DATA component;
    component.Name = entry.Text("Name");
    component.Reserved1 = entry.Text("Reserved1");
    component.FileName = entry.Text("FileName");
    component.CheckKey = entry.Text("CheckKey");
    component.CheckValue = entry.Text("CheckValue");
    component.Reserved2 = entry.Text("Reserved2");
    component.Reserved3 = entry.Text("Reserved3");
    component.RunPhase = entry.Choice("RunPhase", 0, {"before the files are copied", "after"});
    component.Size = entry.Number<std::int32_t>("Size", 0);
    settings.Components.push_back(component);
  });
  if (const Json* modules = root.Find("Modules")) {
    ObjectReader reader(*modules, "/Modules");
    manifest.Decompressor = ModulePath(reader, "Decompressor", base);
    manifest.CodecLibrary = ModulePath(reader, "CodecLibrary", base);
    manifest.Player = ModulePath(reader, "Player", base);
    manifest.Uninstaller = ModulePath(reader, "Uninstaller", base);
    reader.Finish();
  }
  if (const Json* installer = root.Find("Installer")) {
    ObjectReader reader(*installer, "/Installer");
    manifest.Installer = ReadInstaller(reader, base);
    reader.Finish();
    try {
      BuildVersionResource(ResolveVersionStrings(*manifest.Installer, settings));
    } catch (const std::exception& error) {
      throw ManifestError("/Installer", error.what());
    }
  }
  CheckUninstallKey(settings);
  root.Finish();
  return manifest;
}

}  // namespace pkgtool
