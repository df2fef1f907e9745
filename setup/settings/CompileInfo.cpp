// Source text is UTF-8; this file is compiled with a GBK execution character set, so the Chinese
// literals below are GBK bytes at run time, like every text the package carries.
#include "settings/CompileInfo.h"

#include <cerrno>
#include <cstdlib>

#include "text/CommaList.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace page_names {
const char* const kWelcome = "欢迎页面";
const char* const kAgreement = "安装协议";
const char* const kReadme = "软件使用说明";
const char* const kStartMenu = "开始菜单文件夹";
const char* const kComponents = "安装组件包";
const char* const kInstallFolder = "安装文件夹";
const char* const kTasks = "附加任务";
const char* const kReady = "确认安装";
const char* const kProgress = "安装进程";
const char* const kFinish = "安装结束";
}  // namespace page_names

namespace {

constexpr const char* kYes = "是";
constexpr const char* kCompile = "Compile";
constexpr const char* kProductMacro = "%产品名称%";

// A flag item of the install-folder search rule: a number (non-zero is true) or True/False in any
// ASCII case. The error names the item by its place, not by its text: a message item with a
// blank in it, not quoted, slides into a flag's place, and the message is shown and logged.
bool ReadFlagItem(const std::string& text, std::size_t index) {
  if (gbk::EqualsIgnoreAsciiCase(text, "True")) return true;
  if (gbk::EqualsIgnoreAsciiCase(text, "False")) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  double number = std::strtod(begin, &end);
  bool whole = end != begin && *end == '\0' && errno == 0 && text.find_first_of(" \t") == std::string::npos;
  if (!whole) {
    throw SettingsError("安装文件夹设置“自动定位默认安装路径”的第 " + std::to_string(index + 1) +
                        " 项不是有效的是否值（应为数字、True 或 False）");
  }
  return number != 0.0;
}

}  // namespace

TCompileInfo::TCompileInfo(EnvLookup getEnvVar) : FGetEnvVar(std::move(getEnvVar)) {}

void TCompileInfo::ParseData() {
  ClearLists();
  format::SettingsBlock block = format::ParseSettingsBlock(format::ByteView(FData));
  FHead = std::move(block.Head);
  FInfoList = std::move(block.Infos);
  FFileList = std::move(block.Files);
  FRegList = std::move(block.Regs);
  FShortcutList = std::move(block.Shortcuts);
  FComponentList = std::move(block.Components);
  // Everything is in the lists now; the raw block would only take up memory for the whole run.
  format::Bytes().swap(FData);
}

void TCompileInfo::ClearLists() {
  FInfoList.clear();
  FFileList.clear();
  FRegList.clear();
  FShortcutList.clear();
  FComponentList.clear();
}

std::string TCompileInfo::GetValue(std::string_view section, std::string_view key) const {
  for (const TCOMPILE_INFO_DATA& entry : FInfoList) {
    if (gbk::EqualsIgnoreAsciiCase(entry.Section, section) && gbk::EqualsIgnoreAsciiCase(entry.Key, key)) {
      return entry.Value;
    }
  }
  return {};
}

void TCompileInfo::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  for (TCOMPILE_INFO_DATA& entry : FInfoList) {
    if (gbk::EqualsIgnoreAsciiCase(entry.Section, section) && gbk::EqualsIgnoreAsciiCase(entry.Key, key)) {
      entry.Value = std::string(value);
      return;
    }
  }
}

bool TCompileInfo::IsYes(std::string_view section, std::string_view key) const {
  return GetValue(section, key) == kYes;
}

std::string TCompileInfo::GetProductName() const { return GetValue("", "产品名称"); }
std::string TCompileInfo::GetProductVersion() const { return GetValue("", "产品版本号"); }
std::string TCompileInfo::GetAuthorName() const { return GetValue("", "作者名称"); }
std::string TCompileInfo::GetAuthorWebsite() const { return GetValue("", "作者网站"); }
bool TCompileInfo::GetShowLoadProgress() const { return IsYes("", "显示加载进度"); }
std::string TCompileInfo::GetBackgroundPicture() const { return GetValue("", "背景图片"); }
std::string TCompileInfo::GetBackgroundMusic() const { return GetValue("", "背景音乐"); }
std::string TCompileInfo::GetMessageBeforeInstall() const { return GetValue("", "安装前，弹出信息提示"); }
bool TCompileInfo::GetRestartAfterInstall() const { return IsYes("", "完成后，重启操作系统"); }
std::string TCompileInfo::GetMessageAfterInstall() const { return GetValue("", "完成后，弹出提示信息"); }
std::string TCompileInfo::GetWebLinkAfterInstall() const { return GetValue("", "完成后，弹出网页链接"); }

std::string TCompileInfo::GetDefaultStartMenuFolder() const {
  std::string value = GetValue(page_names::kStartMenu, "默认文件夹名");
  return value == kProductMacro ? GetProductName() : value;
}

std::string TCompileInfo::GetDefaultInstallDir() const {
  TStringList elements = SplitText(GetValue(page_names::kInstallFolder, "默认安装路径"), "\\");
  for (std::string& element : elements) {
    if (gbk::EqualsIgnoreAsciiCase(element, kProductMacro)) {
      element = GetProductName();
    } else {
      for (const char* name : {"PROGRAMFILES", "WINDIR", "SYSTEMDRIVE"}) {
        if (gbk::EqualsIgnoreAsciiCase(element, std::string("%") + name + "%")) {
          element = GetEnvVar(name);
          break;
        }
      }
    }
  }
  return JoinPathList(elements);
}

void TCompileInfo::GetInstallSearch(TCOMPILE_INSSEARCH_PARMS& rule) const {
  std::vector<std::string> items = ParseCommaList(GetValue(page_names::kInstallFolder, "自动定位默认安装路径"));
  if (items.empty()) return;
  auto item = [&](std::size_t index) { return index < items.size() ? items[index] : std::string(); };
  auto flag = [&](std::size_t index, bool& target) {
    std::string text = item(index);
    if (!text.empty()) target = ReadFlagItem(text, index);
  };
  rule.RegKey = item(0);
  rule.RegValue = item(1);
  rule.Message = item(4);
  rule.FileNames = item(6);
  flag(2, rule.NotifyIfMissing);
  flag(3, rule.AbortIfMissing);
  flag(5, rule.SearchDisks);
  flag(7, rule.SearchSetupDirFirst);
}

bool TCompileInfo::GetDesktopShortcut() const { return IsYes(page_names::kTasks, "创建桌面快捷方式"); }
bool TCompileInfo::GetQuickLaunchShortcut() const { return IsYes(page_names::kTasks, "创建快速启动栏快捷方式"); }
std::string TCompileInfo::GetRunApplication() const { return GetValue(page_names::kFinish, "启动应用程序"); }
std::string TCompileInfo::GetHomePage() const { return GetValue(page_names::kFinish, "设置默认主页"); }
std::string TCompileInfo::GetOpenReadme() const { return GetValue(page_names::kFinish, "启动Readme文件"); }

std::string TCompileInfo::GetActionTarget(std::string_view value) {
  std::vector<std::string> items = ParseCommaList(value);
  return items.size() > 1 ? items[1] : std::string();
}

bool TCompileInfo::GetUninstallEnabled() const { return GetValue(kCompile, "卸载程序") == "启用"; }

std::string TCompileInfo::GetUninstallName() const {
  return ReplaceText(GetValue(kCompile, "卸载程序名称"), kProductMacro, GetProductName());
}

std::string TCompileInfo::GetUninstallFolder() const { return GetValue(kCompile, "卸载程序存放位置"); }

std::string TCompileInfo::GetUninstallShortcutFolder() const {
  return ReplaceText(GetValue(kCompile, "卸载程序快捷方式存放位置"), kProductMacro, GetProductName());
}

std::string TCompileInfo::GetDefaultLanguage() const {
  std::string value = GetValue(kCompile, "多语言包");
  if (value.empty()) return "中文简体";
  std::vector<std::string> items = ParseCommaList(value);
  return items.empty() ? std::string() : items.front();
}

bool TCompileInfo::GetMultiLanguage() const {
  return GetValue(kCompile, "多语言包").find(',') != std::string::npos;
}

std::string TCompileInfo::GetLanguageFile() const {
  for (const TCOMPILE_FILE_DATA& file : FFileList) {
    if (file.FileType == format::file_type::kLanguagePack) return file.FileName;
  }
  return {};
}

std::vector<std::string> TCompileInfo::GetPageNames() const {
  std::vector<std::string> names;
  for (const TCOMPILE_INFO_DATA& entry : FInfoList) {
    if (entry.Kind == format::info_kind::kPageList) names.push_back(entry.Section);
  }
  return names;
}

std::int64_t TCompileInfo::GetFilesSize() const {
  std::int64_t total = 0;
  for (const TCOMPILE_FILE_DATA& file : FFileList) {
    if (file.FileType == format::file_type::kFile) total += file.FileSize;
  }
  return total;
}

std::int64_t TCompileInfo::GetSupportFilesSize() const {
  std::int64_t total = 0;
  for (const TCOMPILE_FILE_DATA& file : FFileList) {
    if (format::IsUnpackedByTheLoader(file.FileType)) total += file.FileSize;
  }
  return total;
}

std::string TCompileInfo::GetComponentNames() const {
  std::vector<std::string> names;
  for (const TCOMPILE_COMPONENT_DATA& component : FComponentList) names.push_back(component.Name);
  return WriteCommaList(names);
}

void TCompileInfo::ReplaceComponentFile(std::string_view oldPath, std::string_view newPath) {
  for (TCOMPILE_COMPONENT_DATA& component : FComponentList) {
    if (component.FileName == oldPath) {
      component.FileName = std::string(newPath);
      return;
    }
  }
}
