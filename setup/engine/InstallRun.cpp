// The install run: every change to the machine, in a fixed order.
#include <windows.h>

#include <stdexcept>

#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "engine/WorkFolder.h"
#include "format/PackageLayout.h"
#include "text/CommaList.h"
#include "text/FileNames.h"
#include "settings/InstallPaths.h"
#include "text/TextRoutines.h"
#include "win32/AdminOnlySecurity.h"

namespace {

bool Has(const TCOMPILE_FILE_DATA& file, std::uint16_t flag) { return (file.Flags & flag) != 0; }

// The product's entry in the Windows list of installed programs, under HKEY_LOCAL_MACHINE.
constexpr const char* kUninstallList = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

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
std::unique_ptr<format::ByteSource> OpenDataSource(bool discMode) {
  if (discMode) return std::make_unique<FileSource>(DiscPath + format::VolumeFileName(1));
  if (TCustomInstallWizard::IsResourceMode()) return TCustomInstallWizard::OpenMediaResource();
  return TCustomInstallWizard::OpenAppendedPackage();
}

// What stands at the destinations before the run, the folder asked first: a folder's files
// follow one another, and in a folder that is not there (a first install) no file needs a look of
// its own. Each look is a walk of the path for Wine (40,000 files looked at twice: 1.5 s). The
// plan asks for every record before anything is made.
class TDestinationStates {
 public:
  TDestinationState Of(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    if (EndsWithBackslash(folder) && folder.size() > 3) folder.pop_back();
    if (!FAsked || folder != FFolder) {
      FAsked = true;
      FFolder = folder;
      FFolderExists = folder.empty() || DirectoryExists(folder);
    }
    if (!FFolderExists) return TDestinationState{};
    const TUndoJournal::TState state = TUndoJournal::StateOf(path);
    return TDestinationState{state.Exists, state.Folder, state.Times};
  }

 private:
  bool FAsked = false;
  std::string FFolder;
  bool FFolderExists = false;
};

}  // namespace

std::string TInstallWizard::VersionText() const {
  return std::to_string(FOSVersion.MajorVersion) + "." + std::to_string(FOSVersion.MinorVersion);
}

void TInstallWizard::RunInstall() {
  // The first step rewrites the destinations in place; a second run would resolve them again.
  if (FRunStarted) throw std::logic_error("the install run has already run");
  FRunStarted = true;
  FDiscRun = IsDiscMode();
  MakeInstallDirCanonical();
  LogInstallChoices(FParms);
  if (format::IsMethod(FTrailer.Method, format::ChunkMethod::Module)) FZipDLL->LoadDecompressor(FDecompressorFile);
  ResolveTargets();
  ProtectCreatedFolders();
  DetectEarlierInstallation();
  BeginUndoRecord();
  try {
    RunComponents(0);
    PlanFiles();
    PrepareReplacedFiles();
    {
      std::unique_ptr<format::ByteSource> source = OpenDataSource(FDiscRun);
      PrepareExistingFiles();
      CopyFiles(source);
      WriteRegistryValues();
      CreateShortcuts();
      FinishFiles();
      RunComponents(1);
    }
    if (FInfo->GetUninstallEnabled()) WriteUninstaller();
  } catch (...) {
    RollBackRun();
    throw;
  }
  CommitRun();
  ReportLeftOutActions();
  FInstalled = true;
}

void TInstallWizard::BeginUndoRecord() {
  FUndo = std::make_unique<TUndoJournal>(FInfo->FHead.UninstallKey, FInfo->GetProductName(), GetWorkDir());
  runlog::Step("undo", FUndo->Path(), "begun", "撤销记录：" + FUndo->Path());
  // Every folder the run makes is noted before it is made.
  FUnsLib->SetBeforeCreating([this](const std::string& path, bool folder) {
    if (folder) {
      FUndo->FolderWillBeCreated(path);
    } else {
      FUndo->FileRecord(path, path, format::TFileUndo::Nothing, "", {});
    }
  });
}

void TInstallWizard::PlanFiles() {
  TDestinationStates destinations;
  FPlan = PlanInstall(FInfo->FFileList, VersionText(),
                      [&destinations](const std::string& path) { return destinations.Of(path); });
}

void TInstallWizard::SaveRecordState(std::size_t index) {
  TPlannedRecord& planned = FPlan.Records[index];
  if ((planned.Undo & undo_need::kRestoreState) == 0 || !FUndo) return;
  const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
  const bool folder = file.FileType == format::file_type::kFolder;
  FUndo->StateWillChange(folder ? FolderOfRecord(file.FileName) : file.FileName, FPlan.Before(index).Times);
  planned.Undo &= static_cast<std::uint8_t>(~undo_need::kRestoreState);
}

void TInstallWizard::NoteIrreversible(const std::string& text) {
  if (FUndo) FUndo->Irreversible(text);
}

void TInstallWizard::CommitRun() {
  if (!FUndo) return;
  FUnsLib->SetBeforeCreating({});
  const std::string summary = FUndo->Summary();
  const win32::TUndoOutcome outcome = FUndo->Commit();
  if (outcome.Result == win32::TUndoOutcome::TResult::Finished) {
    runlog::Step("undo", FUndo->Path(), "finished", "安装完成，撤销记录和保留的原文件已删除（" + summary + "）");
  } else {
    runlog::Step("undo", FUndo->Path(), win32::UndoOutcomeWord(outcome), win32::UndoOutcomeText(outcome, FUndo->Path()));
  }
  FUndo.reset();
}

void TInstallWizard::RollBackRun() {
  if (!FUndo) return;
  FUnsLib->SetBeforeCreating({});
  // Files held for their actions would keep the rollback from deleting them.
  FWrittenFiles.clear();
  runlog::Step("undo", FUndo->Path(), "", "安装没有完成，正在撤销本次安装所做的更改");
  const win32::TUndoOutcome outcome = FUndo->RollBack();
  runlog::Step("undo", FUndo->Path(), win32::UndoOutcomeWord(outcome), win32::UndoOutcomeText(outcome, FUndo->Path()));
  if (outcome.Result == win32::TUndoOutcome::TResult::Incomplete && FUndo->Findable()) {
    runlog::Step("undo", FUndo->Path(), "", "下次启动本产品的安装程序或卸载程序时将再次撤销");
  }
  FUndo.reset();
}

void TInstallWizard::ProtectCreatedFolders() {
  std::vector<std::string> folders{FParms.InstallDir};
  if (FInfo->GetUninstallEnabled()) folders.push_back(ResolveFolder(FInfo->GetUninstallFolder()));
  FUnsLib->SetProtectedFolders(std::move(folders));
}

// What existed before the run is what both Prepare steps look at (the plan saw it).
void TInstallWizard::PrepareReplacedFiles() {
  if (FPlan.Records.size() != FInfo->FFileList.size()) PlanFiles();
  for (std::size_t index = 0; index < FInfo->FFileList.size(); ++index) {
    const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
    const TDestinationState& before = FPlan.Before(index);
    if (file.FileType == format::file_type::kFolder) {
      // Reset whether or not it exists; only what exists changes.
      SaveRecordState(index);
      SetFileAttr(file.FileName, 0, true);
    } else if (file.FileType == format::file_type::kFile && Has(file, format::CFF_OVERWRITE) && before.Exists &&
               !before.Folder) {
      SaveRecordState(index);
      SetFileAttr(file.FileName, 0, true);
      UnregisterExisting(file);
    }
  }
}

void TInstallWizard::PrepareExistingFiles() {
  if (FPlan.Records.size() != FInfo->FFileList.size()) PlanFiles();
  for (std::size_t index = 0; index < FInfo->FFileList.size(); ++index) {
    const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
    const TDestinationState& before = FPlan.Before(index);
    if (file.FileType == format::file_type::kFile && before.Exists && !before.Folder) {
      UnregisterExisting(file);
      if (!Has(file, format::CFF_REGFILE)) {
        SaveRecordState(index);
        SetFileAttr(file.FileName, 0, true);
      }
    } else if (file.FileType == format::file_type::kFolder && before.Exists && before.Folder) {
      SaveRecordState(index);
      SetFileAttr(file.FileName, 0, true);
    }
  }
}

void TInstallWizard::UnregisterExisting(const TCOMPILE_FILE_DATA& file) {
  if (!Has(file, format::CFF_REGSERVER) && !Has(file, format::CFF_SELFINSTALL)) return;
  // What lies at the destination before the copy may be anyone's: a server planted there would
  // run with administrator rights.
  const win32::THeldFile held = VouchedFile(file.FileName, "注销");
  if (!held.Valid()) return;
  NoteIrreversible("注销服务器：" + file.FileName);
  if (Has(file, format::CFF_REGSERVER)) RegisterServer(file.FileName, false);
  if (Has(file, format::CFF_SELFINSTALL)) RegisterExeServer(file.FileName, false);
}

void TInstallWizard::CopyFiles(std::unique_ptr<format::ByteSource>& source) {
  if (FPlan.Records.size() != FInfo->FFileList.size()) PlanFiles();
  FProgressDone = 1;
  FProgressTotal = 0;
  for (const TCOMPILE_FILE_DATA& file : FInfo->FFileList) {
    if (file.FileType == format::file_type::kFolder) CreateFolder(file);
    if (file.FileType == format::file_type::kFile && Has(file, format::CFF_OVERWRITE)) FProgressTotal += file.FileSize;
  }
  FFinishedFiles.assign(FInfo->FFileList.size(), false);
  for (std::size_t index = 0; index < FInfo->FFileList.size(); ++index) {
    const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
    if (file.FileType != format::file_type::kFile) continue;
    FCurrentFile = file.FileName;
    const TPlannedRecord& planned = FPlan.Records[index];
    if (planned.Action == TFileAction::Keep || planned.Action == TFileAction::SkipForOS) {
      runlog::Step("file", file.FileName, "skipped",
                   (planned.Action == TFileAction::Keep ? "跳过（文件已存在，不覆盖）：" : "跳过（不用于此 Windows 版本）：") +
                       file.FileName);
      continue;
    }
    TFileResult result = TFileResult::Skipped;
    try {
      result = InstallFile(file, source, planned, FPlan.Before(index));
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
  if (FPlan.Records.size() != FInfo->FFileList.size()) PlanFiles();
  for (std::size_t index = 0; index < FInfo->FFileList.size(); ++index) {
    const TCOMPILE_FILE_DATA& file = FInfo->FFileList[index];
    TPlannedRecord& planned = FPlan.Records[index];
    if (file.FileType == format::file_type::kFile) {
      FinishActions(file);
      if (Has(file, format::CFF_REGFILE)) {
        // A script that was there before the run is deleted too: its old content is kept.
        if ((planned.Undo & undo_need::kRestoreContent) != 0 && FUndo) FUndo->FileWillChange(file.FileName);
        DeleteFileGbk(file.FileName);
      } else if (index >= FFinishedFiles.size() || !FFinishedFiles[index]) {
        SaveRecordState(index);
        SetFileAttr(file.FileName, file.Flags, false);
        SetFileDate(file.FileName, file.FileDate);
      }
    } else if (file.FileType == format::file_type::kFolder) {
      SaveRecordState(index);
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
  if (Has(file, format::CFF_AUTORUN)) {
    NoteAutoRunChange(file.FileName);
    AddAutoRun(file.FileName);
  }
  if (Has(file, format::CFF_REGSERVER) || Has(file, format::CFF_SELFINSTALL)) {
    NoteIrreversible("注册服务器：" + file.FileName);
  }
  if (Has(file, format::CFF_REGSERVER)) RegisterServer(file.FileName, true);
  if (Has(file, format::CFF_SELFINSTALL)) RegisterExeServer(file.FileName, true);
  if (Has(file, format::CFF_EXECUTE)) {
    NoteIrreversible("运行：" + file.FileName);
    runlog::Step("program", file.FileName, "started", "启动：" + file.FileName);
    const DWORD exitCode = RunFile(file.FileName, "");
    runlog::Step("program", file.FileName, "ended", "已结束：" + file.FileName + "，退出代码 " + std::to_string(exitCode));
  }
  if (Has(file, format::CFF_REGFILE)) {
    NoteIrreversible("导入注册表脚本：" + file.FileName);
    ImportRegFile(file.FileName);
  }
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
  // The uninstaller replays this run's record when the run is killed, running from this file.
  if (FUndo) FUndo->FileWillChange(uninstaller, TUndoJournal::TKeep::Copy);
  WriteFileReplacing(uninstaller, format::ByteView(FUninstallerImage), security.Attributes(),
                     [this](const std::string& temporary) {
                       if (FUndo) FUndo->FileRecord(temporary, temporary, format::TFileUndo::Nothing, "", {});
                     });
  FUnsLib->CountInstalledBytes(FUninstallerImage.size());

  // The shortcut speaks the chosen language: its text 067 replaces the word "卸载" when the
  // language has one (without it the name would lose its word and keep a leading blank).
  std::string shortcutName = name;
  std::string localized = FindText("067");
  if (!FLanguage.empty() && !localized.empty()) shortcutName = ReplaceFirst(shortcutName, "卸载", localized);
  CreateUninstallShortcut(FInfo->GetUninstallShortcutFolder(), shortcutName, uninstaller);

  if (FUndo) FUndo->KeyValuesWillChange("HKEY_LOCAL_MACHINE", kUninstallList + FInfo->FHead.UninstallKey);
  FUnsLib->RegisterUninstall(uninstaller, FInfo->GetProductName(), FInfo->GetProductVersion(),
                             FInfo->GetAuthorWebsite(), FInfo->GetAuthorName(), FInfo->FHead.UninstallKey,
                             FParms.InstallDir);
  if (!FLanguage.empty()) FUnsLib->SetTexts(WriteCommaList(FTexts));
  // One log for both versions: the uninstaller then removes what either installed.
  if (FEarlier) MergeEarlierLog(*FEarlier, uninstaller, FUnsLib->FFileList, FUnsLib->FRegList);
  if (FUndo) FUndo->FileWillChange(log);
  FUnsLib->SaveToFile(log);
  runlog::Step("uninstaller", uninstaller, "written", "卸载程序：" + uninstaller + "；卸载日志：" + log);
}
