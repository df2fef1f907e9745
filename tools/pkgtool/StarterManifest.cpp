#include "StarterManifest.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>

#include "FolderEntry.h"
#include "ManifestChecks.h"
#include "ManifestVocabulary.h"
#include "GbkConversion.h"
#include "HostFiles.h"
#include "format/SettingsBlock.h"
#include "text/CommaList.h"
#include "text/GbkText.h"

namespace pkgtool {

namespace {

using Json = nlohmann::ordered_json;

const char kInstallFolder[] = "操作系统\\默认安装文件夹";
const char kLicenceName[] = "licence.txt";
const char kReadmeName[] = "readme.txt";

std::string Placeholder(const std::string& what) { return vocabulary::kPlaceholderMark + (" " + what); }

Json Setting(const char* section, const char* key, const std::string& value, format::info_kind::InfoKind kind) {
  return Json{{"Section", section}, {"Key", key}, {"Value", value}, {"Kind", kind}};
}

// The path with "/" between its parts, as UTF-8.
std::string ForwardSlashText(const std::filesystem::path& path) {
  std::string text;
  for (const std::filesystem::path& part : path) {
    const std::string piece = PathText(part);
    if (piece == "/" || piece == "\\") {
      if (text.empty()) text = "/";
      continue;
    }
    if (!text.empty() && text.back() != '/') text += '/';
    text += piece;
  }
  return text;
}

// How the manifest names a file of the build machine: relative to its own folder when the two
// share more than the root, else by its full path (a URI for "$schema", which editors read so).
std::string ReferenceFrom(const std::filesystem::path& manifestFolder, const std::filesystem::path& file, bool uri = false) {
  const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
  const std::filesystem::path folder = manifestFolder.lexically_normal();
  auto a = absolute.begin(), b = folder.begin();
  std::size_t shared = 0;
  for (; a != absolute.end() && b != folder.end() && *a == *b; ++a, ++b) ++shared;
  const std::size_t rootParts = std::distance(absolute.root_path().begin(), absolute.root_path().end());
  if (shared > rootParts) return ForwardSlashText(absolute.lexically_proximate(folder));
  const std::string text = ForwardSlashText(absolute);
  if (!uri) return text;
  return std::string("file://") + (text.front() == '/' ? "" : "/") + text;
}

bool IsProgramName(const std::string& name) {
  if (name.size() < 5) return false;
  return gbk::EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

// A record on one line, with a blank after each colon and comma.
std::string OneLine(const Json& value) {
  if (value.is_object()) {
    std::string text = "{";
    for (auto it = value.begin(); it != value.end(); ++it) {
      text += (it == value.begin() ? "" : ", ") + Json(it.key()).dump() + ": " + OneLine(*it);
    }
    return text + "}";
  }
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + OneLine(value[i]);
    return text + "]";
  }
  return value.dump();
}

// One record per line, so the file reads like a table.
std::string Format(const Json& manifest) {
  std::string text = "{\n";
  std::size_t index = 0;
  for (auto it = manifest.begin(); it != manifest.end(); ++it, ++index) {
    text += "  " + Json(it.key()).dump() + ": ";
    if (it->is_array()) {
      text += "[\n";
      for (std::size_t i = 0; i < it->size(); ++i) text += "    " + OneLine((*it)[i]) + (i + 1 < it->size() ? ",\n" : "\n");
      text += "  ]";
    } else {
      text += OneLine(*it);
    }
    text += index + 1 < manifest.size() ? ",\n" : "\n";
  }
  return text + "}\n";
}

}  // namespace

std::string NewUninstallKey() {
  std::random_device random;
  unsigned char bytes[16];
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random() & 0xFF);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // a version-4 (random) GUID
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  std::string key;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) key += '-';
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    key += hex;
  }
  return key;
}

StarterReport WriteStarterManifest(const StarterOptions& options) {
  std::error_code error;
  if (!std::filesystem::is_directory(options.Folder, error)) {
    throw IoError("the folder " + PathText(options.Folder) + " does not exist");
  }
  if (std::filesystem::exists(options.Output, error)) {
    throw IoError(PathText(options.Output) + " exists already; pkgtool new does not overwrite a manifest");
  }
  const std::filesystem::path folder = std::filesystem::absolute(options.Folder).lexically_normal();
  std::string folderName = PathText(folder.filename().empty() ? folder.parent_path().filename() : folder.filename());
  StarterReport report;
  report.ProductName = options.Name.value_or(folderName);
  if (report.ProductName.empty()) throw TextError("the product name is empty: give one with --name");
  Utf8ToGbk(report.ProductName);  // a name the package cannot store is refused here, not at build time

  // The records the folder entry stands for: what the report counts and where the program is.
  FolderEntry entry;
  entry.Folder = folder;
  entry.BuildPath = Utf8ToGbk(folderName);
  const FolderExpansion expansion = ExpandFolder(entry);
  for (const ExpandedRecord& record : expansion.Records) ++(record.Source.empty() ? report.Folders : report.Files);
  for (const std::string& skipped : expansion.Skipped) report.Warnings.push_back("skipped " + skipped);
  for (const ExpandedRecord& record : expansion.Records) {
    const std::string name = GbkToUtf8(GbkFileNamePart(record.Record.FileName));
    if (!record.Source.empty() && record.Record.DestDir.empty() && IsProgramName(name)) {
      report.MainProgram = name;
      break;
    }
  }
  if (report.MainProgram.empty()) {
    report.Warnings.push_back("no .exe at the top of " + PathText(options.Folder) +
                              ": the manifest has no shortcuts; add them under \"Shortcuts\"");
  }

  // The folder as the manifest names it: relative to the manifest's own folder where possible.
  const std::filesystem::path manifestFolder = std::filesystem::absolute(options.Output).parent_path();
  std::filesystem::path relative = folder.lexically_proximate(manifestFolder.lexically_normal());
  if (relative.empty()) relative = ".";

  const std::string& name = report.ProductName;
  const std::string programTarget = report.MainProgram.empty() ? std::string() : folderName + "\\" + report.MainProgram;
  Json manifest;
  if (options.Schema) manifest["$schema"] = ReferenceFrom(manifestFolder, *options.Schema, true);
  manifest["UninstallKey"] = NewUninstallKey();
  Json settings = Json::array({
      Setting("", "产品名称", name, format::info_kind::kGeneral),
      Setting("", "产品版本号", "1.0", format::info_kind::kGeneral),
      Setting("", "作者名称", name, format::info_kind::kGeneral),
      Setting("", "作者网站", options.Wizard ? Placeholder("the publisher's web site, such as https://www.example.com/") : "",
              format::info_kind::kGeneral),
  });
  if (options.Wizard) {
    settings.push_back(Setting("欢迎页面", "公司名称", name, format::info_kind::kPage));
    settings.push_back(Setting("欢迎页面", "网址链接", Placeholder("the web link the welcome page shows, such as https://www.example.com/"),
                               format::info_kind::kPage));
    settings.push_back(Setting("安装协议", "协议文件", kLicenceName, format::info_kind::kPage));
    settings.push_back(Setting("软件使用说明", "说明文件", kReadmeName, format::info_kind::kPage));
    settings.push_back(Setting("开始菜单文件夹", "默认文件夹名", "%产品名称%", format::info_kind::kPage));
    settings.push_back(Setting("开始菜单文件夹", "允许用户修改文件夹名称", "是", format::info_kind::kPage));
    settings.push_back(Setting("开始菜单文件夹", "显示用户设置选项", "是", format::info_kind::kPage));
    settings.push_back(Setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%", format::info_kind::kPage));
    settings.push_back(Setting("安装文件夹", "允许用户修改安装路径", "是", format::info_kind::kPage));
  } else {
    settings.push_back(Setting("安装文件夹", "默认安装路径", "%PROGRAMFILES%\\%产品名称%", format::info_kind::kPage));
    settings.push_back(Setting("开始菜单文件夹", "默认文件夹名", "%产品名称%", format::info_kind::kPage));
  }
  settings.push_back(Setting("附加任务", "创建桌面快捷方式", "是", format::info_kind::kPage));
  if (options.Wizard && !programTarget.empty()) {
    settings.push_back(Setting("安装结束", "启动应用程序", WriteCommaList({"运行 " + name, programTarget}), format::info_kind::kPage));
  }
  settings.push_back(Setting("Compile", "卸载程序", "启用", format::info_kind::kBuild));
  settings.push_back(Setting("Compile", "卸载程序名称", "卸载 %产品名称%", format::info_kind::kBuild));
  settings.push_back(Setting("Compile", "卸载程序存放位置", kInstallFolder, format::info_kind::kBuild));
  settings.push_back(Setting("Compile", "卸载程序快捷方式存放位置", "开始菜单", format::info_kind::kBuild));
  if (options.LanguagePack) {
    settings.push_back(Setting("Compile", "多语言包", "中文简体," + options.Language, format::info_kind::kBuild));
  }
  if (options.Wizard) {
    for (const char* page : {"欢迎页面", "安装协议", "软件使用说明", "开始菜单文件夹", "安装文件夹", "附加任务", "确认安装", "安装进程",
                             "安装结束"}) {
      settings.push_back(Json{{"Section", page}, {"Key", ""}, {"Value", ""}, {"Kind", format::info_kind::kPageList}});
    }
  }
  manifest["Settings"] = settings;
  Json files = Json::array({Json{{"Folder", ForwardSlashText(relative)},
                                 {"FileName", folderName},
                                 {"DestDir", kInstallFolder},
                                 {"Flags", format::CFF_OVERWRITE},
                                 {"Exclude", Json::array()}}});
  if (options.Wizard) {
    files.push_back(Json{{"FileName", kLicenceName}, {"FileType", format::file_type::kSupport},
                         {"Source", Placeholder("your licence agreement (.txt, .rtf or .htm; a .txt in GBK, or in UTF-8 with BOM)")}});
    files.push_back(Json{{"FileName", kReadmeName}, {"FileType", format::file_type::kSupport},
                         {"Source", Placeholder("your readme (.txt, .rtf or .htm)")}});
  }
  if (options.LanguagePack) {
    files.push_back(Json{{"FileName", PathText(options.LanguagePack->filename())},
                         {"FileType", format::file_type::kLanguagePack},
                         {"Source", ReferenceFrom(manifestFolder, *options.LanguagePack)}});
  }
  manifest["Files"] = files;
  Json shortcuts = Json::array();
  if (!programTarget.empty()) {
    // The target is the program's FileName in the folder entry's records, which the installer
    // turns into the installed path.
    shortcuts.push_back(Json{{"Location", "开始菜单"}, {"Name", name}, {"Target", programTarget}, {"Kind", format::shortcut_kind::kLink}});
    shortcuts.push_back(Json{{"Location", "桌面"}, {"Name", name}, {"Target", programTarget}, {"Kind", format::shortcut_kind::kLink}});
  }
  manifest["Shortcuts"] = shortcuts;
  for (const Json& setting : settings) report.Placeholders += IsPlaceholder(setting["Value"].get<std::string>()) ? 1 : 0;
  for (const Json& file : files) report.Placeholders += file.contains("Source") && IsPlaceholder(file["Source"].get<std::string>());

  const std::string text = Format(manifest);
  TemporaryOutput output(options.Output);
  output.Write(format::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  output.Commit();
  return report;
}

}  // namespace pkgtool
