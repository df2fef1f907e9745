// The install run: every change to the machine, in a fixed order.
#include <windows.h>

#include <stdexcept>

#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "format/PackageLayout.h"
#include "text/CommaList.h"
#include "text/FileNames.h"
#include "settings/InstallPaths.h"
#include "text/TextRoutines.h"
#include "win32/AdminOnlySecurity.h"

namespace {

bool Has(const TCOMPILE_FILE_DATA& file, std::uint16_t flag) { return (file.Flags & flag) != 0; }

void LogInstallChoices(const TINSTALL_PROCESS_PARMS& parms) {
  runlog::Step("choices", parms.InstallDir, "", "安装文件夹：" + parms.InstallDir);
  runlog::Step("choices", parms.StartMenuFolder, "",
               "开始菜单文件夹：" + parms.StartMenuFolder + (parms.StartMenuIcons ? "" : "（不创建开始菜单快捷方式）"));
  runlog::Step("choices", "", "",
               std::string("桌面快捷方式：") + (parms.DesktopIcon ? "是" : "否") + "；快速启动栏快捷方式：" +
                   (parms.QuickLaunchIcon ? "是" : "否"));
  runlog::Step("choices", parms.Components, "",
               "组件：" + (parms.Components.empty() ? std::string("（无）") : parms.Components));
}

// The data source of the run: the first data volume in disc mode, else the package stream.
std::unique_ptr<format::ByteSource> OpenDataSource() {
  if (TCustomInstallWizard::IsDiscMode()) return std::make_unique<FileSource>(DiscPath + format::VolumeFileName(1));
  if (TCustomInstallWizard::IsResourceMode()) return TCustomInstallWizard::OpenMediaResource();
  return TCustomInstallWizard::OpenAppendedPackage();
}

}  // namespace

std::string TInstallWizard::VersionText() const {
  return std::to_string(FOSVersion.MajorVersion) + "." + std::to_string(FOSVersion.MinorVersion);
}

void TInstallWizard::RunInstall() {
  // The first step rewrites the destinations in place; a second run would resolve them again.
  if (FRunStarted) throw std::logic_error("the install run has already run");
  FRunStarted = true;
  MakeInstallDirCanonical();
  LogInstallChoices(FParms);
  if (format::IsMethod(FTrailer.Method, format::ChunkMethod::Module)) FZipDLL->LoadDecompressor(FDecompressorFile);
  ResolveTargets();
  ProtectCreatedFolders();
  RunComponents(0);
  PrepareReplacedFiles();
  {
    std::unique_ptr<format::ByteSource> source = OpenDataSource();
    PrepareExistingFiles();
    CopyFiles(source);
    WriteRegistryValues();
    CreateShortcuts();
    FinishFiles();
    RunComponents(1);
  }
  if (FInfo->GetUninstallEnabled()) WriteUninstaller();
  ReportLeftOutActions();
  FInstalled = true;
}

void TInstallWizard::ProtectCreatedFolders() {
  std::vector<std::string> folders{FParms.InstallDir};
  if (FInfo->GetUninstallEnabled()) folders.push_back(ResolveFolder(FInfo->GetUninstallFolder()));
  FUnsLib->SetProtectedFolders(std::move(folders));
}

void TInstallWizard::PrepareReplacedFiles() {
  for (const TCOMPILE_FILE_DATA& file : FInfo->FFileList) {
    if (file.FileType == format::file_type::kFolder) {
      SetFileAttr(file.FileName, 0, true);
    } else if (file.FileType == format::file_type::kFile && Has(file, format::CFF_OVERWRITE) && FileExists(file.FileName)) {
      SetFileAttr(file.FileName, 0, true);
      UnregisterExisting(file);
    }
  }
}

void TInstallWizard::PrepareExistingFiles() {
  for (const TCOMPILE_FILE_DATA& file : FInfo->FFileList) {
    if (file.FileType == format::file_type::kFile && FileExists(file.FileName)) {
      UnregisterExisting(file);
      if (!Has(file, format::CFF_REGFILE)) SetFileAttr(file.FileName, 0, true);
    } else if (file.FileType == format::file_type::kFolder) {
      std::string folder = file.FileName;
      if (EndsWithBackslash(folder)) folder.pop_back();
      if (DirectoryExists(folder)) SetFileAttr(file.FileName, 0, true);
    }
  }
}

void TInstallWizard::UnregisterExisting(const TCOMPILE_FILE_DATA& file) {
  if (!Has(file, format::CFF_REGSERVER) && !Has(file, format::CFF_SELFINSTALL)) return;
  // What lies at the destination before the copy may be anyone's: a server planted there would
  // run with administrator rights.
  const win32::THeldFile held = VouchedFile(file.FileName, "注销");
  if (!held.Valid()) return;
  if (Has(file, format::CFF_REGSERVER)) RegisterServer(file.FileName, false);
  if (Has(file, format::CFF_SELFINSTALL)) RegisterExeServer(file.FileName, false);
}

void TInstallWizard::CopyFiles(std::unique_ptr<format::ByteSource>& source) {
  FProgressDone = 1;
  FProgressTotal = 0;
  for (const TCOMPILE_FILE_DATA& file : FInfo->FFileList) {
    if (file.FileType == format::file_type::kFolder) CreateFolder(file);
    if (file.FileType == format::file_type::kFile && Has(file, format::CFF_OVERWRITE)) FProgressTotal += file.FileSize;
  }
  const std::string version = VersionText();
  FFinishedFiles.assign(FInfo->FFileList.size(), false);
  for (std::size_t index = 0; index < FInfo->FFileList.size(); ++index) {
    const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
    if (file.FileType != format::file_type::kFile) continue;
    FCurrentFile = file.FileName;
    bool eligible = MatchesOSFilter(file.OSVersions, version);
    bool install = Has(file, format::CFF_OVERWRITE) ? eligible : eligible && !FileExists(file.FileName);
    if (!install) {
      runlog::Step("file", file.FileName, "skipped",
                   (eligible ? "跳过（文件已存在，不覆盖）：" : "跳过（不用于此 Windows 版本）：") + file.FileName);
      continue;
    }
    TFileResult result = TFileResult::Skipped;
    try {
      result = InstallFile(file, source);
    } catch (const std::exception& error) {
      runlog::Step("file", file.FileName, "failed", "失败：" + file.FileName + "：" + error.what());
      throw;
    }
    FFinishedFiles[index] = result == TFileResult::InstalledAndFinished;
    // A skipped file is recorded all the same: it is the package's file at its place.
    if (result != TFileResult::Skipped) {
      runlog::Step("file", file.FileName, "installed",
                   "已安装：" + file.FileName + "（" + std::to_string(file.FileSize) + " 字节）");
      FUnsLib->CountInstalledBytes(static_cast<std::uint64_t>(file.FileSize));
    }
    FUnsLib->AddFile(file.FileName, file.Flags, format::uns_kind::kFile);
  }
}

void TInstallWizard::WriteRegistryValues() {
  for (TCOMPILE_REG_DATA& record : FInfo->FRegList) {
    WriteRegValue(record);
    // The key and the name only: the data may be a password.
    const std::string item = record.ValueName.empty() ? record.KeyPath : record.KeyPath + "\\" + record.ValueName;
    runlog::Step("registry", item, "done", (record.ValueName.empty() ? "注册表键：" : "注册表值：") + item);
    FUnsLib->AddReg(record.KeyPath, record.ValueName);
  }
}

void TInstallWizard::CreateShortcuts() {
  for (const TCOMPILE_SHOTCUT_DATA& shortcut : FInfo->FShortcutList) CreateShortcut(shortcut);
}

void TInstallWizard::FinishFiles() {
  for (std::size_t index = 0; index < FInfo->FFileList.size(); ++index) {
    const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
    if (file.FileType == format::file_type::kFile) {
      FinishActions(file);
      if (Has(file, format::CFF_REGFILE)) {
        DeleteFileGbk(file.FileName);
      } else if (index >= FFinishedFiles.size() || !FFinishedFiles[index]) {
        SetFileAttr(file.FileName, file.Flags, false);
        SetFileDate(file.FileName, file.FileDate);
      }
    } else if (file.FileType == format::file_type::kFolder) {
      SetFileAttr(file.FileName, file.Flags, false);
    }
  }
}

void TInstallWizard::FinishActions(const TCOMPILE_FILE_DATA& file) {
  constexpr std::uint16_t kActions =
      format::CFF_AUTORUN | format::CFF_REGSERVER | format::CFF_SELFINSTALL | format::CFF_EXECUTE | format::CFF_REGFILE;
  if ((file.Flags & kActions) == 0) return;
  // One check for all the file's actions; the file stays held until the last has its program
  // running (a registration is waited for, since the registration program loads the file late).
  const char* action = Has(file, format::CFF_EXECUTE) ? "运行" : Has(file, format::CFF_REGFILE) ? "导入" : "注册";
  const win32::THeldFile held = VouchedFile(file.FileName, action);
  if (!held.Valid()) return;
  if (Has(file, format::CFF_AUTORUN)) AddAutoRun(file.FileName);
  if (Has(file, format::CFF_REGSERVER)) RegisterServer(file.FileName, true);
  if (Has(file, format::CFF_SELFINSTALL)) RegisterExeServer(file.FileName, true);
  if (Has(file, format::CFF_EXECUTE)) {
    runlog::Step("program", file.FileName, "started", "启动：" + file.FileName);
    const DWORD exitCode = RunFile(file.FileName, "");
    runlog::Step("program", file.FileName, "ended", "已结束：" + file.FileName + "，退出代码 " + std::to_string(exitCode));
  }
  if (Has(file, format::CFF_REGFILE)) ImportRegFile(file.FileName);
}

void TInstallWizard::WriteUninstaller() {
  const std::string folder = ResolveFolder(FInfo->GetUninstallFolder());
  // The name comes from the product name: "卸载 B/S 系统" must still give one file of a valid name.
  const std::string name = MakeValidFileName(FInfo->GetUninstallName());
  const std::string uninstaller = JoinPath(folder, name + ".exe");
  const std::string log = JoinPath(folder, name + ".log");
  std::string parent = ExtractFilePath(uninstaller);
  if (EndsWithBackslash(parent)) parent.pop_back();
  if (!parent.empty() && !DirectoryExists(parent)) FUnsLib->CreateDirs(parent);
  // Administrators start the uninstaller; only they may change it, whatever its folder allows.
  win32::TAdminOnlySecurity security(false);
  WriteFileReplacing(uninstaller, format::ByteView(FUninstallerImage), security.Attributes());
  FUnsLib->CountInstalledBytes(FUninstallerImage.size());

  // The shortcut speaks the chosen language: its text 067 replaces the word "卸载" when the
  // language has one (without it the name would lose its word and keep a leading blank).
  std::string shortcutName = name;
  std::string localized = FindText("067");
  if (!FLanguage.empty() && !localized.empty()) shortcutName = ReplaceFirst(shortcutName, "卸载", localized);
  CreateUninstallShortcut(FInfo->GetUninstallShortcutFolder(), shortcutName, uninstaller);

  FUnsLib->RegisterUninstall(uninstaller, FInfo->GetProductName(), FInfo->GetProductVersion(),
                             FInfo->GetAuthorWebsite(), FInfo->GetAuthorName(), FInfo->FHead.UninstallKey,
                             FParms.InstallDir);
  if (!FLanguage.empty()) FUnsLib->SetTexts(WriteCommaList(FTexts));
  FUnsLib->SaveToFile(log);
  runlog::Step("uninstaller", uninstaller, "written", "卸载程序：" + uninstaller + "；卸载日志：" + log);
}
