// Shortcuts in the Start menu's Programs folder, on the desktop and in the quick launch bar.

#include <shlobj.h>

#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "text/FileNames.h"
#include "text/GbkText.h"
#include "engine/ShellLinks.h"
#include "text/TextRoutines.h"

namespace {

constexpr const char* kStartMenuWord = "开始菜单";
constexpr const char* kDesktopWord = "桌面";
constexpr const char* kQuickLaunchWord = "快速启动栏";
constexpr const char* kQuickLaunchFolder = "\\Microsoft\\Internet Explorer\\Quick Launch";


}  // namespace

void TInstallWizard::CreateShortcut(const TCOMPILE_SHOTCUT_DATA& shortcut) {
  const std::string& location = shortcut.Location;
  const std::size_t separator = gbk::Find(location, "\\");
  const std::string place = location.substr(0, separator);
  const std::string rest = separator == gbk::npos ? std::string() : location.substr(separator + 1);

  // A special folder the shell gives no path for leaves the base empty, and nothing is made:
  // building on the empty text would put the shortcut below the root of the current drive.
  std::string base;
  if (gbk::EqualsIgnoreAsciiCase(place, kStartMenuWord)) {
    if (FParms.StartMenuIcons) {
      base = GetSpecialFolder(CSIDL_PROGRAMS);
      const std::string startMenuFolder = MakeValidFolderPath(FParms.StartMenuFolder);
      if (!base.empty() && !startMenuFolder.empty()) base = JoinPath(base, startMenuFolder);
    }
  } else if (gbk::EqualsIgnoreAsciiCase(place, kDesktopWord)) {
    if (FParms.DesktopIcon) base = GetSpecialFolder(CSIDL_DESKTOP);
  } else if (gbk::EqualsIgnoreAsciiCase(place, kQuickLaunchWord)) {
    if (FParms.QuickLaunchIcon) {
      base = GetSpecialFolder(CSIDL_APPDATA);
      if (!base.empty()) base += kQuickLaunchFolder;
    }
  }
  if (base.empty()) return;

  // Folder and link names come from package text and the user's entry (a product name "B/S 系统",
  // say): each is made a valid name, so none can fail the install or lead out of its folder.
  std::string folder = base + "\\" + MakeValidFolderPath(rest);
  if (EndsWithBackslash(folder)) folder.pop_back();
  if (!DirectoryExists(folder)) {
    try {
      FUnsLib->CreateDirs(folder);
    } catch (const SetupError& error) {
      // A shortcut that cannot be saved is passed over, and so is one whose folder cannot be made.
      runlog::Step("shortcut", folder, "failed", std::string("未创建快捷方式：") + error.what());
      return;
    }
  }

  const std::string name = MakeValidFileName(shortcut.Name);
  const std::string linkName = name + ".lnk";
  const std::string linkPath = folder + "\\" + linkName;
  // A link of the same name goes whatever replaces it, also when an Internet shortcut does.
  if (FUndo) FUndo->FileWillChange(linkPath);
  if (FileExists(linkPath)) DeleteFileGbk(linkPath);

  switch (shortcut.Kind) {
    case format::shortcut_kind::kLink: {
      const std::string& icon = shortcut.IconFile.empty() ? shortcut.Target : shortcut.IconFile;
      CreateShellLink(folder, linkName, shortcut.Target, shortcut.Arguments, shortcut.Description, icon);
      FUnsLib->AddFile(linkPath, 0, format::uns_kind::kFile);
      runlog::Step("shortcut", linkPath, "created", "快捷方式：" + linkPath);
      if (FOSVersion.MajorVersion >= 6 && gbk::Find(folder, kQuickLaunchFolder) != gbk::npos) {
        NoteIrreversible("锁定到任务栏：" + linkPath);
        PinToTaskbar(linkPath);
      }
      break;
    }
    case format::shortcut_kind::kInternetShortcut: {
      // The path CreateUrlShortcut writes (the folder never ends with a backslash here).
      if (FUndo) FUndo->FileWillChange(folder + "\\" + name + ".url");
      const std::string urlPath = CreateUrlShortcut(name, shortcut.Target, folder, shortcut.IconFile);
      FUnsLib->AddFile(urlPath, 0, format::uns_kind::kFile);
      runlog::Step("shortcut", urlPath, "created", "网址快捷方式：" + urlPath);
      break;
    }
    case format::shortcut_kind::kLinkIfTarget:
      if (shortcut.Target.empty()) break;
      CreateShellLink(folder, linkName, shortcut.Target, shortcut.Arguments, shortcut.Description, shortcut.IconFile);
      FUnsLib->AddFile(linkPath, 0, format::uns_kind::kFile);
      runlog::Step("shortcut", linkPath, "created", "快捷方式：" + linkPath);
      break;
    default:
      break;
  }
}

void TInstallWizard::CreateUninstallShortcut(const std::string& location, const std::string& name,
                                             const std::string& target) {
  TCOMPILE_SHOTCUT_DATA shortcut;
  shortcut.Location = location;
  shortcut.Name = name;
  shortcut.Target = target;
  shortcut.Kind = format::shortcut_kind::kLink;
  CreateShortcut(shortcut);
}
