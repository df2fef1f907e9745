// The checks of meaning of the settings: sections and keys the installer reads, the format of
// each value, the files the settings name and the texts in them, the pages and what they need.
#include <cctype>
#include <fstream>
#include <map>
#include <set>

#include "GbkConversion.h"
#include "HostFiles.h"
#include "ManifestCheckContext.h"
#include "ManifestChecks.h"
#include "ManifestVocabulary.h"
#include "Suggestion.h"
#include "TextEncoding.h"
#include "format/SettingsBlock.h"
#include "text/CommaList.h"
#include "text/FileNames.h"
#include "text/FolderSpec.h"
#include "text/GbkText.h"
#include "text/IniFile.h"
#include "text/InstallFolder.h"
#include "text/TextRoutines.h"

namespace pkgtool::checks {

namespace {

using vocabulary::ValueFormat;

const char kProductMacro[] = "%产品名称%";

bool MatchFolderSpecIsInstallDir(const std::string& gbkSpec) {
  return MatchFolderSpec(gbkSpec).Base() == TFolderBase::InstallDir;
}

bool Equal(const std::string& gbk, const char* utf8) { return gbk::EqualsIgnoreAsciiCase(gbk, Gbk(utf8)); }

// The vocabulary's section of a stored section name (ASCII letters in any case, as the installer
// looks them up); nullptr for one it does not know.
const vocabulary::SectionSpec* KnownSection(const std::string& gbkSection) {
  for (const vocabulary::SectionSpec& section : vocabulary::Sections()) {
    if (Equal(gbkSection, section.Name)) return &section;
  }
  return nullptr;
}

const vocabulary::KeySpec* KnownKey(const std::string& section, const std::string& gbkKey) {
  for (const vocabulary::KeySpec& key : vocabulary::Keys()) {
    if (section == key.Section && Equal(gbkKey, key.Key)) return &key;
  }
  return nullptr;
}

std::vector<std::string> SectionNames(bool pagesOnly) {
  std::vector<std::string> names;
  for (const vocabulary::SectionSpec& section : vocabulary::Sections()) {
    if (!pagesOnly || section.Page) names.push_back(section.Name);
  }
  return names;
}

std::string SectionText(const std::string& section) { return section.empty() ? "the general settings (Section \"\")" : "section " + section; }

// Whether an HTML page declares charset=utf-8 near its start, as the installer tests it.
bool DeclaresUtf8(const std::string& head) {
  const std::size_t at = gbk::FindIgnoreAsciiCase(head, "charset");
  for (std::size_t found = at; found != gbk::npos; found = gbk::FindIgnoreAsciiCase(head, "charset", found + 7)) {
    std::size_t pos = found + 7;
    while (pos < head.size() && (head[pos] == ' ' || head[pos] == '\t' || head[pos] == '\r' || head[pos] == '\n')) ++pos;
    if (pos >= head.size() || head[pos] != '=') continue;
    ++pos;
    while (pos < head.size() && (head[pos] == ' ' || head[pos] == '"' || head[pos] == '\'')) ++pos;
    std::string value;
    while (pos < head.size() && (std::isalnum(static_cast<unsigned char>(head[pos])) || head[pos] == '-')) {
      value += static_cast<char>(std::tolower(static_cast<unsigned char>(head[pos++])));
    }
    return value == "utf-8" || value == "utf8";
  }
  return false;
}

// The agreement or readme file the wizard shows: GBK, unless a byte-order mark (or, for HTML, a
// declared charset) says UTF-8 or UTF-16. Read in pieces.
void CheckShownText(Context& context, const std::string& path, std::size_t record) {
  const std::filesystem::path& source = context.Manifest().Sources[record];
  const std::string& name = context.Settings().Files[record].FileName;
  if (source.empty() || gbk::EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() > 4 ? name.size() - 4 : 0), ".rtf")) {
    return;  // RTF carries its own code page
  }
  const std::string lower = gbk::ToAsciiLower(name);
  const bool html = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".htm") == 0 ||
                                         (lower.size() > 5 && lower.compare(lower.size() - 5, 5, ".html") == 0));
  std::ifstream file(source, std::ios::binary);
  if (!file) {
    context.Error(path, "cannot read " + PathText(source));
    return;
  }
  EncodingSniffer sniffer;
  std::string head;
  std::string piece(64 * 1024, '\0');
  bool first = true;
  while (file.read(&piece[0], static_cast<std::streamsize>(piece.size())) || file.gcount() > 0) {
    const std::string_view got(piece.data(), static_cast<std::size_t>(file.gcount()));
    if (first) {
      head = std::string(got.substr(0, 4096));
      std::size_t markLength = 0;
      if (ByteOrderMarkOf(head, markLength) != ByteOrderMark::None) return;  // the installer reads it by its mark
      first = false;
    }
    sniffer.Add(got);
  }
  sniffer.Finish();
  const std::string shown = Quote(ExtractFileName(name));
  const std::string saveAs = html ? "save it as UTF-8 with a byte-order mark, declare <meta charset=\"utf-8\">, or save it as GBK"
                                  : "save it as UTF-8 with a byte-order mark (\"UTF-8 with BOM\"), or as GBK";
  if (sniffer.Ascii() && !sniffer.LooksLikeUtf16()) return;
  if (sniffer.LooksLikeUtf16()) {
    context.Error(path, shown + " looks like UTF-16 without a byte-order mark, which the installer cannot tell: save it "
                                "with one (\"UTF-16 LE\" with BOM) or as UTF-8 with BOM");
    return;
  }
  if (html && DeclaresUtf8(head)) {
    if (!sniffer.Utf8()) context.Error(path, shown + " declares charset utf-8 but is not UTF-8: " + saveAs);
    return;
  }
  if (sniffer.Utf8()) {
    context.Error(path, shown + " is UTF-8 without a byte-order mark; the installer reads such a file as GBK and would show "
                                "it garbled: " + saveAs);
    return;
  }
  if (!sniffer.Gbk()) context.Error(path, shown + " is neither GBK nor UTF-8 text: " + saveAs);
}

void CheckPicture(Context& context, const std::string& path, std::size_t record) {
  const std::filesystem::path& source = context.Manifest().Sources[record];
  if (source.empty()) return;
  std::ifstream file(source, std::ios::binary);
  char magic[3] = {};
  file.read(magic, 3);
  if (file.gcount() != 3 || static_cast<unsigned char>(magic[0]) != 0xFF || static_cast<unsigned char>(magic[1]) != 0xD8 ||
      static_cast<unsigned char>(magic[2]) != 0xFF) {
    context.Warning(path, Quote(ExtractFileName(context.Settings().Files[record].FileName)) +
                              " is no JPEG file: the installer shows JPEG pictures only here");
  }
}

// "caption,target": two items at least; the path of the target is item 1.
bool CaptionAndTarget(Context& context, const std::string& path, const std::string& value, std::string& target,
                      const char* example) {
  const std::vector<std::string> items = ParseCommaList(value);
  if (items.size() < 2) {
    context.Error(path, Quote(value) + " needs a caption, a comma and the " + std::string(example));
    return false;
  }
  target = items[1];
  if (items.size() > 2 && value.find('"') == std::string::npos) {
    context.Error(path, Quote(value) + " holds more than two items: an item with a blank or a comma in it goes in double "
                                       "quotes (运行,\"D:\\build\\my app.exe\")");
    return false;
  }
  return true;
}

void CheckInstallPath(Context& context, const std::string& path, const std::string& value) {
  if (gbk::Find(value, "\\\\") == 0) {
    context.Error(path, Quote(value) + ": a share cannot be the default install path, since its leading \\\\ is dropped "
                                       "with the other empty pieces");
    return;
  }
  const std::string product = context.ProductName().empty() ? Gbk("产品") : context.ProductName();
  std::vector<std::string> expanded;
  for (const std::string& piece : SplitText(value, "\\")) {
    bool macro = false;
    for (const vocabulary::WordSpec& word : vocabulary::InstallPathMacros()) {
      if (!Equal(piece, word.Word)) continue;
      macro = true;
      const std::string name = word.Word;
      expanded.push_back(name == kProductMacro ? product
                         : name == "%PROGRAMFILES%" ? "C:\\Program Files"
                         : name == "%WINDIR%" ? "C:\\Windows"
                                              : "C:");
    }
    if (macro) continue;
    const std::size_t percent = piece.find('%');
    if (percent != std::string::npos && piece.find('%', percent + 1) != std::string::npos) {
      context.Error(path, Quote(piece) + " stays as written: only a whole piece %PROGRAMFILES%, %产品名称%, %WINDIR% or "
                                         "%SYSTEMDRIVE% is replaced in the install path");
      return;
    }
    expanded.push_back(piece);
  }
  std::string joined;
  for (const std::string& piece : expanded) joined += (joined.empty() ? "" : "\\") + piece;
  const TInstallFolder folder = CanonicalInstallFolder(joined);
  if (!folder.Rooted) {
    context.Error(path, Quote(value) + " is not a full path: it must begin with a drive (C:\\) or with %PROGRAMFILES%, "
                                       "%WINDIR% or %SYSTEMDRIVE%");
  } else if (!folder.Problem.empty()) {
    context.Error(path, Quote(value) + " cannot be the install folder: " + Utf8(folder.Problem));
  }
}

bool IsFlagItem(const std::string& item) {
  if (item.empty() || Equal(item, "True") || Equal(item, "False")) return true;
  std::size_t start = item[0] == '-' || item[0] == '+' ? 1 : 0;
  if (start >= item.size()) return false;
  for (std::size_t i = start; i < item.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(item[i]))) return false;
  }
  return true;
}

void CheckInstallSearch(Context& context, const std::string& path, const std::string& value) {
  const std::vector<std::string> items = ParseCommaList(value);
  if (items.empty()) return;
  const std::vector<vocabulary::WordSpec>& names = vocabulary::InstallSearchItems();
  if (items.size() != names.size()) {
    std::string list;
    for (const vocabulary::WordSpec& name : names) list += (list.empty() ? "" : ",") + std::string(name.Word);
    context.Error(path, "holds " + std::to_string(items.size()) + " items; the installer reads eight: " + list +
                            " (quote an item that holds a comma or a blank)");
    return;
  }
  for (std::size_t flag : {2, 3, 5, 7}) {
    if (!IsFlagItem(items[flag])) {
      context.Error(path, std::string(names[flag].Word) + " (item " + std::to_string(flag + 1) + ") is " + Quote(items[flag]) +
                              ": the installer stops loading the package, since it reads a number or True/False there");
      return;
    }
  }
  if (!items[0].empty()) {
    const std::vector<std::string> pieces = SplitText(items[0], "\\");
    if (pieces.size() < 2 || !IsRootKeyName(pieces[0])) {
      context.Error(path, "RegKey " + Quote(items[0]) + " does not begin with a root key name (HKEY_LOCAL_MACHINE\\SOFTWARE\\...; "
                                                        "no display name here)");
    }
  }
  if (items[5] != "0" && !items[5].empty() && !Equal(items[5], "False") && items[6].empty()) {
    context.Warning(path, "SearchDisks is on, but FileNames is empty: the disk search finds nothing");
  }
}

void CheckLanguages(Context& context, const std::string& path, const std::string& value) {
  const std::vector<std::string> names = ParseCommaList(value);
  const std::vector<format::TCOMPILE_FILE_DATA>& files = context.Settings().Files;
  int pack = -1;
  for (std::size_t i = 0; i < files.size() && pack < 0; ++i) {
    if (files[i].FileType == format::file_type::kLanguagePack) pack = static_cast<int>(i);
  }
  if (pack < 0) {
    if (names.size() == 1 && Equal(names[0], "中文简体")) return;
    context.Error(path, "names languages, but the package carries no language pack (a file of FileType 4, such as the kit's "
                        "languages/English.ini)");
    return;
  }
  const std::size_t record = static_cast<std::size_t>(pack);
  const std::filesystem::path& source = context.Manifest().Sources[record];
  if (source.empty()) return;
  format::Bytes bytes;
  try {
    bytes = ReadWholeFile(source);
  } catch (const std::exception& error) {
    context.Error(context.FilePath(record), error.what());
    return;
  }
  const std::string text(bytes.begin(), bytes.end());
  EncodingSniffer sniffer;
  sniffer.Add(text);
  sniffer.Finish();
  std::size_t markLength = 0;
  if (ByteOrderMarkOf(text, markLength) != ByteOrderMark::None || (!sniffer.Ascii() && sniffer.Utf8()) || !sniffer.Gbk()) {
    context.Error(Child(context.FilePath(record), "Source"),
                  "the language pack " + PathText(source) + " is not GBK text: the installer reads it as GBK (code page "
                  "936); save it so, without a byte-order mark");
    return;
  }
  const TIniFile ini(text);
  for (const std::string& name : names) {
    if (Equal(name, "中文简体") && ini.ReadString("Language", name, "").empty()) {
      context.Error(path, "the language pack lists no 中文简体 in its section [Language]: after another language, choosing "
                          "中文简体 would keep that language's texts (list it with a section of the language dialog's "
                          "Chinese texts, as the kit's languages/English.ini does)");
    } else if (ini.ReadString("Language", name, "").empty()) {
      context.Error(path, Quote(name) + " is not listed in the language pack's section [Language] (" + PathText(source) +
                              "): the wizard would show the built-in texts");
    }
  }
}

// Words that mean yes or no to a reader but not to the installer, which knows 是 and 启用 only.
bool MeansYes(const std::string& gbkValue) {
  for (const char* word : {"是", "是的", "启用", "开启", "打开", "yes", "y", "true", "1", "on", "enable", "enabled"}) {
    if (Equal(gbkValue, word)) return true;
  }
  return false;
}

bool MeansNo(const std::string& gbkValue) {
  for (const char* word : {"否", "禁用", "停用", "关闭", "不启用", "no", "n", "false", "0", "off", "disable", "disabled"}) {
    if (Equal(gbkValue, word)) return true;
  }
  return false;
}

void CheckValue(Context& context, const std::string& path, const vocabulary::KeySpec& key, const std::string& value) {
  switch (key.Format) {
    case ValueFormat::YesNo:
      if (value.empty() || value == Gbk("是") || value == Gbk("否")) break;
      if (MeansYes(value)) {
        context.Error(path, Quote(value) + " counts as no: only 是 is yes (write 是 or 否)");
      } else {
        context.Warning(path, Quote(value) + " counts as no: the installer reads only 是 as yes (write 是 or 否)");
      }
      break;
    case ValueFormat::Uninstaller:
      if (value.empty() || value == Gbk("启用") || value == Gbk("禁用")) break;
      if (MeansYes(value)) {
        context.Error(path, Quote(value) + " leaves the uninstaller out: only 启用 enables it (write 启用 or 禁用)");
      } else if (!MeansNo(value)) {
        context.Warning(path, Quote(value) + " leaves the uninstaller out: only 启用 enables it (write 启用 or 禁用)");
      }
      break;
    case ValueFormat::WebAddress:
      if (!value.empty() && !LooksLikeWebAddress(value)) context.Warning(path, Quote(value) + " is not a full web address (https://...)");
      break;
    case ValueFormat::SupportFile:
    case ValueFormat::Picture: {
      if (value.empty()) break;
      const int record = CheckNamedFile(context, path, value, false, false, "the setting " + std::string(key.Key));
      if (record < 0) break;
      if (key.Format == ValueFormat::Picture) CheckPicture(context, path, static_cast<std::size_t>(record));
      if (std::string(key.Key) == "协议文件" || std::string(key.Key) == "说明文件") {
        CheckShownText(context, path, static_cast<std::size_t>(record));
      }
      break;
    }
    case ValueFormat::FolderSpec:
      CheckFolderSpec(context, path, value, "the uninstaller");
      break;
    case ValueFormat::ShortcutLocation:
      if (!value.empty()) CheckLocation(context, path, ReplaceText(value, Gbk(kProductMacro), context.ProductName()));
      break;
    case ValueFormat::InstallPath:
      if (!value.empty()) CheckInstallPath(context, path, value);
      break;
    case ValueFormat::StartMenuName:
      if (value == Gbk(kProductMacro)) break;
      if (gbk::FindIgnoreAsciiCase(value, Gbk(kProductMacro)) != gbk::npos) {
        context.Error(path, Quote(value) + " stays as written: %产品名称% is replaced only when it is the whole value");
        break;
      }
      for (const std::string& piece : SplitText(value, "\\")) {
        const std::string problem = FileNameProblem(piece);
        if (!problem.empty()) {
          context.Error(path, Quote(piece) + " cannot be a folder name: " + Utf8(problem));
          break;
        }
      }
      break;
    case ValueFormat::UninstallName: {
      const std::string name = ReplaceText(value, Gbk(kProductMacro), context.ProductName());
      const std::string problem = FileNameProblem(name + ".exe");
      if (!value.empty() && !problem.empty()) context.Error(path, Quote(name) + " cannot be the uninstaller's name: " + Utf8(problem));
      break;
    }
    case ValueFormat::CaptionAndFile: {
      std::string target;
      if (!value.empty() && CaptionAndTarget(context, path, value, target, "file (运行程序,D:\\build\\app.exe)")) {
        CheckNamedFile(context, path, target, true, false, "a finish action");
      }
      break;
    }
    case ValueFormat::CaptionAndAddress: {
      std::string target;
      if (!value.empty() && CaptionAndTarget(context, path, value, target, "address (设为主页,https://www.example.com/)") &&
          !LooksLikeWebAddress(target)) {
        context.Warning(path, Quote(target) + " is not a full web address (https://...)");
      }
      break;
    }
    case ValueFormat::InstallSearch:
      CheckInstallSearch(context, path, value);
      break;
    case ValueFormat::Languages:
      if (!value.empty()) CheckLanguages(context, path, value);
      break;
    case ValueFormat::Text:
      break;
  }
}

// What the listed pages and the uninstaller need from the other settings.
void CheckWholeSettings(Context& context) {
  const struct {
    const char* page;
    const char* key;
  } pageFiles[] = {{"安装协议", "协议文件"}, {"软件使用说明", "说明文件"}};
  for (const auto& need : pageFiles) {
    int index = -1;
    if (context.PageListed(need.page) && context.Setting(need.page, need.key, &index).empty()) {
      context.Warning(index < 0 ? "/Settings" : "/Settings/" + std::to_string(index) + "/Value",
                    std::string("the page ") + need.page + " is listed, but " + need.page + "/" + need.key +
                        " names no file: the page would be blank");
    }
  }
  if (context.PageListed("安装组件包") && context.Settings().Components.empty()) {
    context.Warning("/Settings", "the page 安装组件包 is listed, but the package has no components: it shows an empty list");
  }
  int productIndex = -1;
  if (context.Setting("", "产品名称", &productIndex).empty()) {
    context.Warning(productIndex < 0 ? "/Settings" : "/Settings/" + std::to_string(productIndex) + "/Value",
                    "no product name (产品名称): the wizard, the message boxes and the uninstaller show an empty name");
  }

  // What goes into the install folder needs one to go to.
  bool usesInstallFolder = false;
  for (const format::TCOMPILE_FILE_DATA& file : context.Settings().Files) {
    if ((file.FileType == format::file_type::kFile || file.FileType == format::file_type::kFolder) &&
        MatchFolderSpecIsInstallDir(file.DestDir)) {
      usesInstallFolder = true;
    }
  }
  const bool uninstaller = context.Setting("Compile", "卸载程序") == Gbk("启用");
  int folderIndex = -1;
  const std::string uninstallFolder = context.Setting("Compile", "卸载程序存放位置", &folderIndex);
  if (uninstaller && MatchFolderSpecIsInstallDir(uninstallFolder)) usesInstallFolder = true;
  int pathIndex = -1;
  if (usesInstallFolder && context.Setting("安装文件夹", "默认安装路径", &pathIndex).empty() &&
      context.Setting("安装文件夹", "自动定位默认安装路径").empty()) {
    const std::string path = pathIndex < 0 ? "/Settings" : "/Settings/" + std::to_string(pathIndex) + "/Value";
    const std::string message = "no default install folder (安装文件夹/默认安装路径, such as %PROGRAMFILES%\\%产品名称%) for "
                                "what goes to 操作系统\\默认安装文件夹";
    if (context.PageListed("安装文件夹") && context.Setting("安装文件夹", "允许用户修改安装路径") == Gbk("是")) {
      context.Warning(path, message + ": the user must type one, and a silent install (/S) without /D= stops");
    } else {
      context.Error(path, message);
    }
  }
  if (uninstaller) {
    int nameIndex = -1;
    if (context.Setting("Compile", "卸载程序名称", &nameIndex).empty()) {
      context.Error(nameIndex < 0 ? "/Settings" : "/Settings/" + std::to_string(nameIndex) + "/Value",
                    "the uninstaller is enabled, but Compile/卸载程序名称 gives it no name (卸载 %产品名称%)");
    }
    if (uninstallFolder.empty()) {
      context.Error(folderIndex < 0 ? "/Settings" : "/Settings/" + std::to_string(folderIndex) + "/Value",
                    "the uninstaller is enabled, but Compile/卸载程序存放位置 gives it no folder (操作系统\\默认安装文件夹)");
    }
  }
}

}  // namespace

void CheckSettings(Context& context) {
  const std::vector<format::TCOMPILE_INFO_DATA>& infos = context.Settings().Infos;
  std::map<std::pair<std::string, std::string>, std::size_t> seen;
  std::set<std::string> pagesListed;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const format::TCOMPILE_INFO_DATA& info = infos[i];
    const std::string path = "/Settings/" + std::to_string(i);
    const std::string value = Child(path, "Value");
    if (IsPlaceholder(Utf8(info.Value))) {
      context.Error(value, PlaceholderProblem(Utf8(info.Value)));
      continue;
    }
    if (info.Kind == format::info_kind::kPageList) {
      const vocabulary::SectionSpec* section = vocabulary::FindSection(Utf8(info.Section));
      if (section == nullptr || !section->Page) {
        context.Error(Child(path, "Section"), Quote(info.Section) + " is no page of the wizard" +
                                                  DidYouMean(Utf8(info.Section), SectionNames(true)) +
                                                  "; the pages are 欢迎页面, 安装协议, 软件使用说明, 开始菜单文件夹, 安装组件包, "
                                                  "安装文件夹, 附加任务, 确认安装, 安装进程, 安装结束");
        continue;
      }
      if (!pagesListed.insert(info.Section).second) context.Warning(Child(path, "Section"), "the page " + Quote(info.Section) + " is listed twice");
      if (!info.Key.empty() || !info.Value.empty()) {
        context.Warning(path, "a page-list entry (Kind 3) lists the page; its Key and Value are ignored");
      }
      continue;
    }
    const vocabulary::SectionSpec* section = KnownSection(info.Section);
    if (section == nullptr) {
      const std::string near = ClosestName(Utf8(info.Section), SectionNames(false));
      const std::string message = "the installer reads no setting in the section " + Quote(info.Section);
      if (!near.empty()) {
        context.Error(Child(path, "Section"), message + " (did you mean " + near + "?)");
      } else {
        context.Warning(Child(path, "Section"), message);
      }
      continue;
    }
    const vocabulary::KeySpec* key = KnownKey(section->Name, info.Key);
    if (key == nullptr) {
      // A key of another section, or a misspelt one of this section.
      std::string elsewhere;
      std::vector<std::string> keys;
      for (const vocabulary::KeySpec& other : vocabulary::Keys()) {
        if (Equal(info.Key, other.Key) && elsewhere.empty()) elsewhere = other.Section;
        if (std::string(other.Section) == section->Name) keys.push_back(other.Key);
      }
      const std::string keyPath = Child(path, "Key");
      if (!elsewhere.empty() || Equal(info.Key, "图片")) {
        context.Error(keyPath, Quote(info.Key) + " is not read in " + SectionText(section->Name) + ": it belongs in " +
                                   SectionText(elsewhere.empty() ? "a page's" : elsewhere));
      } else if (!ClosestName(Utf8(info.Key), keys).empty()) {
        context.Error(keyPath, "the installer never reads " + Quote(info.Key) + " in " + SectionText(section->Name) +
                                   DidYouMean(Utf8(info.Key), keys));
      } else {
        context.Warning(keyPath, "the installer never reads " + Quote(info.Key) + " in " + SectionText(section->Name));
      }
      continue;
    }
    const auto [earlier, first] = seen.emplace(std::make_pair(std::string(section->Name), std::string(key->Key)), i);
    if (!first) {
      context.Warning(path, std::string(section->Name) + "/" + key->Key + " is given again: the installer reads only the first, "
                                                                          "/Settings/" + std::to_string(earlier->second));
      continue;
    }
    CheckValue(context, value, *key, info.Value);
  }
  CheckWholeSettings(context);
}

}  // namespace pkgtool::checks
