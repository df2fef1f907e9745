#include "Manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "FileDate.h"
#include "FolderEntry.h"
#include "GbkConversion.h"
#include "HostFiles.h"
#include "JsonPositions.h"
#include "ManifestCheckContext.h"
#include "ManifestChecks.h"
#include "ManifestVocabulary.h"
#include "PlatformFiles.h"
#include "StarterManifest.h"
#include "Suggestion.h"
#include "TextEncoding.h"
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

// Reads the fields of one JSON object by the vocabulary's description of it (ManifestVocabulary.h),
// so that Finish can name any field the description does not have.
class ObjectReader {
 public:
  ObjectReader(const Json& object, std::string path, const vocabulary::ObjectSpec& spec)
      : object_(object), path_(std::move(path)), spec_(spec) {
    if (!object_.is_object()) throw ManifestError(path_, "expected an object {...}, not " + Describe(object_));
  }

  const std::string& Path() const { return path_; }
  const vocabulary::ObjectSpec& Spec() const { return spec_; }

  const Json* Find(const std::string& key) const {
    Field(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  const vocabulary::FieldSpec& Field(const std::string& key) const {
    const vocabulary::FieldSpec* field = spec_.Find(key);
    // The reader asks only for what the vocabulary describes; anything else is a slip here.
    if (field == nullptr) throw std::logic_error("the manifest vocabulary has no field " + key + " in " + spec_.Name);
    return *field;
  }

  // GBK text of a UTF-8 string field; "" when absent.
  std::string Text(const std::string& key) const {
    const Json* value = Find(key);
    if (value == nullptr) return {};
    return TextValue(*value, Child(path_, key));
  }

  static std::string TextValue(const Json& value, const std::string& path) {
    if (!value.is_string()) throw ManifestError(path, "expected text in double quotes, not " + Describe(value));
    try {
      return Utf8ToGbk(value.get<std::string>());
    } catch (const TextError& error) {
      throw ManifestError(path, error.what());
    }
  }

  // A whole number within the field's range (or the type's); `fallback` when absent.
  template <typename T>
  T Number(const std::string& key, T fallback) const {
    const vocabulary::FieldSpec& field = Field(key);
    std::int64_t low = std::numeric_limits<T>::min();
    std::int64_t high = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (field.Type == vocabulary::FieldType::Integer) {
      low = std::max(low, field.Min);
      high = std::min(high, field.Max);
    }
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
      throw ManifestError(path, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                                    ", not " + Describe(value));
    }
    if (!inRange) {
      throw ManifestError(path, value.dump() + " is out of range (" + std::to_string(low) + " to " +
                                    std::to_string(high) + ")");
    }
    return number;
  }

  // A byte field whose values each have a meaning (FileType, Kind, ...): `fallback` when absent;
  // any other number is an error listing the meanings.
  std::uint8_t Choice(const std::string& key, std::uint8_t fallback) const {
    const vocabulary::FieldSpec& field = Field(key);
    const Json* value = Find(key);
    if (value == nullptr) return fallback;
    if (!value->is_number_integer() || value->get<std::int64_t>() < field.Min || value->get<std::int64_t>() > field.Max) {
      throw ManifestError(Child(path_, key),
                          value->dump() + " is not one of the defined values: " + vocabulary::ChoiceList(field));
    }
    return static_cast<std::uint8_t>(value->get<std::int64_t>());
  }

  void Finish() const {
    std::vector<std::string> names;
    for (const vocabulary::FieldSpec& field : spec_.Fields) names.push_back(field.Name);
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (spec_.Find(it.key()) != nullptr) continue;
      ManifestError error(Child(path_, it.key()),
                          "unknown field" + DidYouMean(it.key(), names) + "; " + std::string(spec_.Name) + " has " + FieldNames());
      error.AtName = true;
      throw error;
    }
  }

  static std::string Describe(const Json& value) {
    if (value.is_string()) return "the text " + value.dump();
    if (value.is_object()) return "an object";
    if (value.is_array()) return "an array";
    if (value.is_null()) return "null";
    return value.dump();
  }

 private:
  std::string FieldNames() const {
    std::string names;
    for (const vocabulary::FieldSpec& field : spec_.Fields) {
      if (field.Type == vocabulary::FieldType::Computed) continue;
      names += (names.empty() ? "" : ", ") + std::string(field.Name);
    }
    return names;
  }

  const Json& object_;
  std::string path_;
  const vocabulary::ObjectSpec& spec_;
};

// Calls `read` for each element of the array field `key` (absent: none).
template <typename Read>
void ForEach(ObjectReader& parent, const std::string& key, Read read) {
  const Json* array = parent.Find(key);
  if (array == nullptr) return;
  const std::string path = Child(parent.Path(), key);
  if (!array->is_array()) throw ManifestError(path, "expected an array [...], not " + ObjectReader::Describe(*array));
  const vocabulary::FieldSpec& field = parent.Field(key);
  for (std::size_t i = 0; i < array->size(); ++i) {
    const Json& value = (*array)[i];
    const bool orElse = field.OrElse != nullptr && value.is_object() && value.contains(field.OrElseWhen);
    ObjectReader element(value, Child(path, i), orElse ? *field.OrElse : *field.Of);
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
  if (trailer.Find("Method") != nullptr) {
    manifest.Method = trailer.Number<std::uint8_t>("Method", 1);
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
    ObjectReader entry(*value, Child(trailer.Path(), e.name), vocabulary::TrailerEntryObject());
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
  if (!problem.empty()) {
    throw ManifestError(path, what + "the installer refuses this record: " + GbkToUtf8(problem) + checks::EscapeHint(file.FileName));
  }
}

// A folder entry (FolderEntry.h) becomes its records, numbered later like the others.
void ReadFolderEntry(ObjectReader& entry, const Json& folderText, const std::filesystem::path& base,
                     BuildManifest& manifest, std::vector<GivenFileNo>& givenFileNos, std::vector<ManifestNote>& notes) {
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
    notes.push_back({false, folderPath, "skipped " + skipped});
  }
  if (folder.FileDate) {
    if (!InstallerCanSetFileDate(*folder.FileDate)) {
      notes.push_back({false, Child(entry.Path(), "FileDate"), DateText(*folder.FileDate) + kUnsettableDate});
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
      notes.push_back({false, folderPath,
                       "the modification time of " + PathText(first->Source) +
                           (unsettable > 1 ? " and " + std::to_string(unsettable - 1) + " more" : "") + kUnsettableDate});
    }
  }
  for (ExpandedRecord& record : expansion.Records) {
    CheckRecordName(record.Record, folderPath, "the file " + PathText(record.Source) + ": ");
    manifest.Settings.Files.push_back(std::move(record.Record));
    manifest.Sources.push_back(std::move(record.Source));
    manifest.FilePaths.push_back(entry.Path());
    givenFileNos.push_back({nullptr, {}});
  }
}

void ReadFile(ObjectReader& entry, const std::filesystem::path& base, BuildManifest& manifest,
              std::vector<GivenFileNo>& givenFileNos, std::vector<ManifestNote>& notes) {
  if (&entry.Spec() == &vocabulary::FolderEntryObject()) {
    ReadFolderEntry(entry, *entry.Find("Folder"), base, manifest, givenFileNos, notes);
    return;
  }
  format::TCOMPILE_FILE_DATA file;
  givenFileNos.push_back({entry.Find("FileNo"), Child(entry.Path(), "FileNo")});
  file.FileName = entry.Text("FileName");
  file.DestDir = entry.Text("DestDir");
  file.OSVersions = entry.Text("OSVersions");
  file.FileType = entry.Choice("FileType", format::file_type::kFile);
  file.Flags = entry.Number<std::uint16_t>("Flags", 0);

  std::filesystem::path source;
  if (const Json* value = entry.Find("Source")) {
    // A slot `pkgtool new` leaves for a file the author has to provide: reported with the checks
    // of meaning, which go on without the file.
    if (value->is_string() && IsPlaceholder(value->get<std::string>())) {
      notes.push_back({true, Child(entry.Path(), "Source"), PlaceholderProblem(value->get<std::string>())});
      manifest.Settings.Files.push_back(file);
      manifest.Sources.push_back({});
      manifest.FilePaths.push_back(entry.Path());
      return;
    }
    source = LocalPath(*value, Child(entry.Path(), "Source"), base);
  }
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
    if (date != nullptr) {
      notes.push_back({false, Child(entry.Path(), "FileDate"), DateText(file.FileDate) + kUnsettableDate});
    } else {
      notes.push_back({false, Child(entry.Path(), "Source"), "the modification time of " + PathText(source) + kUnsettableDate});
    }
  }
  manifest.Settings.Files.push_back(file);
  manifest.Sources.push_back(source);
  manifest.FilePaths.push_back(entry.Path());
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


// The reader proper, on a parsed document: the shape of every field, Source files that exist.
BuildManifest ReadDocument(const Json& document, const std::filesystem::path& manifestFile,
                           std::vector<ManifestNote>& notes) {
  const std::filesystem::path base = manifestFile.parent_path();
  BuildManifest manifest;
  manifest.Trailer.Marker = format::kPackageMarker;
  format::SettingsBlock& settings = manifest.Settings;

  ObjectReader root(document, "", vocabulary::ManifestObject());
  settings.Head.UninstallKey = root.Text("UninstallKey");
  if (settings.Head.UninstallKey.size() > format::kCountedFieldMaxText) {
    throw ManifestError("/UninstallKey", "longer than 255 bytes");
  }
  if (const Json* head = root.Find("Head")) {
    ObjectReader reader(*head, "/Head", vocabulary::HeadObject());
    ReadHead(reader, settings.Head);
    reader.Finish();
  }
  if (const Json* trailer = root.Find("Trailer")) {
    ObjectReader reader(*trailer, "/Trailer", vocabulary::TrailerObject());
    ReadTrailer(reader, manifest);
    reader.Finish();
  }
  if (const Json* leadIn = root.Find("LeadIn")) manifest.LeadIn = HexBytes(*leadIn, "/LeadIn", format::kLeadInSize);

  ForEach(root, "Settings", [&](ObjectReader& entry) {
    settings.Infos.push_back({entry.Text("Section"), entry.Text("Key"), entry.Text("Value"),
                              entry.Choice("Kind", format::info_kind::kGeneral)});
  });
  std::vector<GivenFileNo> givenFileNos;
  ForEach(root, "Files", [&](ObjectReader& entry) { ReadFile(entry, base, manifest, givenFileNos, notes); });
  NumberFiles(settings.Files, givenFileNos);
  ForEach(root, "Registry", [&](ObjectReader& entry) {
    format::TCOMPILE_REG_DATA reg;
    reg.KeyPath = entry.Text("KeyPath");
    reg.ValueName = entry.Text("ValueName");
    reg.ValueData = entry.Text("ValueData");
    reg.Reserved = entry.Text("Reserved");
    reg.ValueType = entry.Choice("ValueType", format::value_type::kString);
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
    link.Kind = entry.Choice("Kind", format::shortcut_kind::kLink);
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
    component.RunPhase = entry.Choice("RunPhase", 0);
    component.Size = entry.Number<std::int32_t>("Size", 0);
    settings.Components.push_back(component);
  });
  if (const Json* modules = root.Find("Modules")) {
    ObjectReader reader(*modules, "/Modules", vocabulary::ModulesObject());
    manifest.Decompressor = ModulePath(reader, "Decompressor", base);
    manifest.CodecLibrary = ModulePath(reader, "CodecLibrary", base);
    manifest.Player = ModulePath(reader, "Player", base);
    manifest.Uninstaller = ModulePath(reader, "Uninstaller", base);
    reader.Finish();
  }
  if (const Json* installer = root.Find("Installer")) {
    ObjectReader reader(*installer, "/Installer", vocabulary::InstallerObject());
    manifest.Installer = ReadInstaller(reader, base);
    reader.Finish();
    try {
      BuildVersionResource(ResolveVersionStrings(*manifest.Installer, settings));
    } catch (const std::exception& error) {
      throw ManifestError("/Installer", error.what());
    }
  }
  CheckUninstallKey(settings);
  root.Text("$schema");  // for editors: only its type is checked
  root.Finish();
  return manifest;
}

// The manifest's text, which must be UTF-8 (a byte-order mark is dropped). Throws ManifestError
// with `badOffset` set to the byte it stumbled on.
std::string ManifestText(const std::string& bytes, std::size_t& badOffset) {
  std::size_t markLength = 0;
  const ByteOrderMark mark = ByteOrderMarkOf(bytes, markLength);
  badOffset = 0;
  if (mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8) {
    throw ManifestError("", "the manifest is " + ByteOrderMarkName(mark) + " text: save it as UTF-8");
  }
  const std::string text = bytes.substr(markLength);
  EncodingSniffer sniffer;
  sniffer.Add(text);
  sniffer.Finish();
  if (sniffer.Utf8() && !(sniffer.LooksLikeUtf16() && !text.empty())) return text;
  if (sniffer.LooksLikeUtf16()) {
    throw ManifestError("", "the manifest looks like UTF-16 text (without a byte-order mark): save it as UTF-8");
  }
  badOffset = static_cast<std::size_t>(sniffer.FirstBadUtf8());
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[badOffset]));
  badOffset += markLength;
  if (sniffer.Gbk()) {
    throw ManifestError("", std::string("the manifest is not UTF-8: it looks like GBK (code page 936) text; save it as "
                                        "UTF-8 (the byte ") + byte + " here starts no UTF-8 character)");
  }
  throw ManifestError("", std::string("the manifest is not UTF-8 (the byte ") + byte +
                              " here is not part of a UTF-8 character): save it as UTF-8");
}

// Where a finding lies: "app.json:12:5".
class ManifestPlace {
 public:
  ManifestPlace(std::string shown, const JsonPositions* positions) : shown_(std::move(shown)), positions_(positions) {}

  std::string Of(const std::string& pointer, bool atName = false) const { return At(Position(pointer, atName)); }

  TextPosition Position(const std::string& pointer, bool atName = false) const {
    if (positions_ == nullptr) return {};
    return atName ? positions_->NameOf(pointer) : positions_->Of(pointer);
  }

  std::string At(TextPosition at) const {
    return shown_ + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column);
  }

 private:
  std::string shown_;
  const JsonPositions* positions_;
};

std::string NoteLine(const ManifestPlace& place, const ManifestNote& note, bool asError) {
  return place.Of(note.Path) + ": " + (asError ? "" : "warning: ") + (note.Path.empty() ? "/" : note.Path) + ": " +
         note.Message;
}

}  // namespace

ManifestError::ManifestError(std::vector<std::string> lines, std::vector<std::string> warnings)
    : std::runtime_error([&] {
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        return text;
      }()),
      Lines(std::move(lines)),
      Warnings(std::move(warnings)) {
  if (!Lines.empty()) Problem = Lines.front();
}

namespace {

// A manifest refused for one reason that is not about a field.
ManifestError Rejected(const std::string& line) { return ManifestError(std::vector<std::string>{line}, {}); }

}  // namespace

BuildManifest LoadManifest(const std::filesystem::path& manifestFile, const ManifestOptions& options) {
  const std::string shown = PathText(manifestFile);
  std::string bytes;
  {
    std::ifstream stream(manifestFile, std::ios::binary);
    std::error_code error;
    if (!stream || std::filesystem::is_directory(manifestFile, error)) {
      throw Rejected(shown + ": cannot open the manifest");
    }
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (stream.bad()) throw Rejected(shown + ": cannot read the manifest");
  }
  const ManifestPlace unplaced(shown, nullptr);
  std::size_t badOffset = 0;
  std::string text;
  try {
    text = ManifestText(bytes, badOffset);
  } catch (const ManifestError& error) {
    throw Rejected(ManifestPlace(shown, nullptr).At(PositionAt(bytes, badOffset)) + ": " + error.Problem);
  }
  JsonPositions positions;
  try {
    positions = JsonPositions::Scan(text);
  } catch (const JsonSyntaxError& error) {
    throw Rejected(unplaced.At(error.At) + ": not valid JSON: " + error.what());
  }
  const ManifestPlace place(shown, &positions);
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::exception& error) {
    // The scan above takes in no more than the parser: this is text the two read differently.
    throw Rejected(unplaced.At(PositionAt(text, 0)) + ": not valid JSON: " + error.what());
  }

  std::vector<ManifestNote> notes;
  std::vector<std::string> errors, warnings;
  // In the order of the file, as a compiler lists its messages.
  const auto sort = [&](bool strict) {
    std::stable_sort(notes.begin(), notes.end(), [&](const ManifestNote& a, const ManifestNote& b) {
      const TextPosition x = place.Position(a.Path), y = place.Position(b.Path);
      return x.Line != y.Line ? x.Line < y.Line : x.Column < y.Column;
    });
    for (const ManifestNote& note : notes) {
      const bool error = note.Error || strict;
      (error ? errors : warnings).push_back(NoteLine(place, note, error));
    }
  };
  BuildManifest manifest;
  try {
    manifest = ReadDocument(document, manifestFile, notes);
  } catch (const ManifestError& error) {
    // The shape stops the reading at its first error; what was found before it comes along.
    sort(false);
    errors.insert(errors.begin(), place.Of(error.Path, error.AtName) + ": " + (error.Path.empty() ? "/" : error.Path) +
                                      ": " + error.Problem);
    throw ManifestError(errors, warnings);
  }
  CheckManifest(manifest, notes);
  sort(options.Strict);
  if (!errors.empty()) throw ManifestError(errors, warnings);
  manifest.Warnings = warnings;
  return manifest;
}

}  // namespace pkgtool
