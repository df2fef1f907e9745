#pragma once
// The settings store: everything the package says about the installation except file data.
//
// Filled once from the package's settings block (ParseData), then read through the getters below.
// The loader and the destination-path step rewrite paths in place (ReplaceSettingValue,
// ReplaceComponentFile, SetValue, and the records' fields); nothing adds or removes records.
// Lookups by section and key ignore ASCII case; Chinese bytes must match exactly.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "format/Bytes.h"
#include "format/SettingsBlock.h"
#include "settings/BaseObject.h"

using format::TCOMPILE_COMPONENT_DATA;
using format::TCOMPILE_FILE_DATA;
using format::TCOMPILE_HEAD_DATA;
using format::TCOMPILE_INFO_DATA;
using format::TCOMPILE_REG_DATA;
using format::TCOMPILE_SHOTCUT_DATA;

// The install-folder search rule, built from one comma list of eight items.
struct TCOMPILE_INSSEARCH_PARMS {
  std::string RegKey;                // 0: root key name \ subkey holding an earlier installation's path
  std::string RegValue;              // 1: value name holding a file path
  bool NotifyIfMissing = false;      // 2: nothing found: show Message
  bool AbortIfMissing = false;       // 3: nothing found: show Message and quit
  std::string Message;               // 4
  bool SearchDisks = false;          // 5: search the disks for one of FileNames
  std::string FileNames;             // 6: comma list of file names
  bool SearchSetupDirFirst = false;  // 7: search the installer's own folder first
};

// A setting whose text cannot be read as what it must be (a malformed package). The message is
// GBK text for the user.
class SettingsError : public std::runtime_error {
 public:
  explicit SettingsError(const std::string& message) : std::runtime_error(message) {}
};

// Looks up a process environment variable; the empty text when it is not set.
using EnvLookup = std::function<std::string(const std::string& name)>;

// Page names: each is both a page-list entry and a settings section.
namespace page_names {
extern const char* const kWelcome;        // 欢迎页面
extern const char* const kAgreement;      // 安装协议
extern const char* const kReadme;         // 软件使用说明
extern const char* const kStartMenu;      // 开始菜单文件夹
extern const char* const kComponents;     // 安装组件包
extern const char* const kInstallFolder;  // 安装文件夹
extern const char* const kTasks;          // 附加任务
extern const char* const kReady;          // 确认安装
extern const char* const kProgress;       // 安装进程
extern const char* const kFinish;         // 安装结束
}  // namespace page_names

class TCompileInfo : public TBaseObject {
 public:
  explicit TCompileInfo(EnvLookup getEnvVar);

  // Parses the block in FData into the head and the five lists and frees FData. Throws
  // format::FormatError when the block is damaged; the lists are then empty.
  void ParseData();
  void ClearLists();

  std::string GetValue(std::string_view section, std::string_view key) const;
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  std::string GetProductName() const;
  std::string GetProductVersion() const;
  std::string GetAuthorName() const;
  std::string GetAuthorWebsite() const;
  bool GetShowLoadProgress() const;
  std::string GetBackgroundPicture() const;
  std::string GetBackgroundMusic() const;
  std::string GetMessageBeforeInstall() const;
  bool GetRestartAfterInstall() const;
  std::string GetMessageAfterInstall() const;
  std::string GetWebLinkAfterInstall() const;

  std::string GetDefaultStartMenuFolder() const;
  std::string GetDefaultInstallDir() const;
  // Fills `rule` (which the caller passes cleared). Throws SettingsError when a flag item is
  // neither a number nor True/False.
  void GetInstallSearch(TCOMPILE_INSSEARCH_PARMS& rule) const;
  bool GetDesktopShortcut() const;
  bool GetQuickLaunchShortcut() const;
  std::string GetRunApplication() const;
  std::string GetHomePage() const;
  std::string GetOpenReadme() const;
  // The second item of a caption-and-target pair; empty when the value holds fewer than two.
  static std::string GetActionTarget(std::string_view value);

  bool GetUninstallEnabled() const;
  std::string GetUninstallName() const;
  std::string GetUninstallFolder() const;
  std::string GetUninstallShortcutFolder() const;
  std::string GetDefaultLanguage() const;
  bool GetMultiLanguage() const;
  std::string GetLanguageFile() const;

  std::vector<std::string> GetPageNames() const;
  std::int64_t GetFilesSize() const;
  std::int64_t GetSupportFilesSize() const;
  std::string GetComponentNames() const;
  void ReplaceComponentFile(std::string_view oldPath, std::string_view newPath);
  std::string GetEnvVar(const std::string& name) const { return FGetEnvVar ? FGetEnvVar(name) : std::string(); }

  TCOMPILE_HEAD_DATA FHead;
  std::vector<TCOMPILE_INFO_DATA> FInfoList;
  std::vector<TCOMPILE_FILE_DATA> FFileList;
  std::vector<TCOMPILE_REG_DATA> FRegList;
  std::vector<TCOMPILE_SHOTCUT_DATA> FShortcutList;
  std::vector<TCOMPILE_COMPONENT_DATA> FComponentList;
  format::Bytes FData;

 private:
  bool IsYes(std::string_view section, std::string_view key) const;

  EnvLookup FGetEnvVar;
};
