// Destination paths: folder paths resolved on this machine, records rewritten to them.
#include <windows.h>

#include "engine/InstallWizard.h"
#include "engine/SetupError.h"
#include "win32/GbkWide.h"
#include "settings/InstallPaths.h"
#include "text/InstallFolder.h"
#include "text/TextRoutines.h"

namespace {

const char* const kFinishSection = page_names::kFinish;
constexpr const char* kFinishRunApp = "启动应用程序";
constexpr const char* kFinishReadme = "启动Readme文件";

// A folder that is no full path (a folder path without a known prefix, "指定安装位置" without a
// drive, a base whose variable is unset) would be taken relative to setup's working folder, for
// its elevated copy mostly the system folder. Refused before the run changes anything.
void RequireFullPath(const std::string& folder, const std::string& spec, const std::string& what) {
  if (CanonicalInstallFolder(folder).Rooted) return;
  throw SetupError("安装包有误：" + what + "的目标文件夹“" + spec + "”不是完整的路径（如“C:\\...”），无法安装。");
}

}  // namespace

std::string TInstallWizard::ResolveFolder(const std::string& spec) const {
  return ResolveFolderSpec(spec, FParms.InstallDir, [this](const std::string& name) { return FInfo->GetEnvVar(name); });
}

void TInstallWizard::ResolveTargets() {
  if (FInfo->GetUninstallEnabled()) {
    const std::string spec = FInfo->GetUninstallFolder();
    RequireFullPath(ResolveFolder(spec), spec, "卸载程序");
  }
  // Records of one folder follow one another and share their folder path: it is resolved once
  // for all of them.
  std::string lastSpec;
  std::string lastFolder;
  bool resolvedOne = false;
  // The shortcuts and the two finish actions follow every record's destination; they are found
  // through an index and a list split once, not looked through for every record.
  TShortcutTargets shortcuts(FInfo->FShortcutList);
  TListTarget runApp(FInfo->GetValue(kFinishSection, kFinishRunApp));
  TListTarget readme(FInfo->GetValue(kFinishSection, kFinishReadme));
  bool followed = false;
  for (TCOMPILE_FILE_DATA& file : FInfo->FFileList) {
    if (file.FileType != format::file_type::kFile && file.FileType != format::file_type::kFolder) continue;
    const std::string old = file.FileName;
    if (!resolvedOne || file.DestDir != lastSpec) {
      lastSpec = file.DestDir;
      lastFolder = ResolveFolder(lastSpec);
      resolvedOne = true;
      RequireFullPath(lastFolder, lastSpec, old.empty() ? std::string("文件夹") : "文件“" + ExtractFileName(old) + "”");
    }
    file.FileName = lastFolder + "\\" + ExtractFileName(old);
    // Nothing reads the folder path once the destination is known; the last record of
    // a folder lets its text go.
    file.DestDir.clear();
    if (old.empty()) continue;
    shortcuts.Follow(old, file.FileName);
    runApp.Follow(old, file.FileName);
    readme.Follow(old, file.FileName);
    followed = true;
  }
  if (!followed) return;
  FInfo->SetValue(kFinishSection, kFinishRunApp, runApp.Value());
  FInfo->SetValue(kFinishSection, kFinishReadme, readme.Value());
}

std::int64_t DriveFreeSpace(char driveLetter) {
  char upper = (driveLetter >= 'a' && driveLetter <= 'z') ? static_cast<char>(driveLetter - 'a' + 'A') : driveLetter;
  if (upper < 'A' || upper > 'Z') return -1;
  return RootFreeSpace(std::string(1, upper) + ":\\");
}

std::int64_t RootFreeSpace(const std::string& root) {
  ULARGE_INTEGER freeForCaller;
  if (root.empty() || !GetDiskFreeSpaceExW(wintext::ToWide(root).c_str(), &freeForCaller, nullptr, nullptr)) return -1;
  return static_cast<std::int64_t>(freeForCaller.QuadPart);
}

bool TInstallWizard::HasDiskRoom(char driveLetter) const {
  std::int64_t needed = GetComponentsSize() + FParms.FilesSize;
  return DriveFreeSpace(driveLetter) > needed;
}
