#include "engine/InstallWizard.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/ProgramLaunch.h"
#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "engine/WorkFolder.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

TInstallWizard* gEngine = nullptr;

}  // namespace

TInstallWizard* Engine() { return gEngine; }
void SetEngine(TInstallWizard* engine) { gEngine = engine; }

TInstallWizard::TInstallWizard() : FUnsLib(std::make_unique<TUnsLib>()) {
  SelectLanguage("中文简体");
  GetOSVersionInfo(FOSVersion);
}

TInstallWizard::~TInstallWizard() {
  if (FileExists(ExePath + ".bpt")) DeleteFileGbk(ExePath + ".bpt");
}

bool TInstallWizard::HasWizardPages() const {
  for (const TCOMPILE_INFO_DATA& entry : FInfo->FInfoList) {
    if (entry.Kind == format::info_kind::kPageList) return true;
  }
  return false;
}

void TInstallWizard::RunFile(const std::string& fileName) { RunFile(fileName, ""); }

DWORD TInstallWizard::RunFile(const std::string& fileName, const std::string& params) {
  if (FOSVersion.MajorVersion < 6) {
    LaunchProgram({fileName, params, ExtractFilePath(fileName), TLaunchWay::ShellOpen});
    return 0;
  }
  DWORD exitCode = 0;
  RunElevated(fileName, params, exitCode);
  return exitCode;
}

bool TInstallWizard::RunElevated(const std::string& fileName, const std::string& params, DWORD& exitCode) {
  return RunAsAdmin(fileName, params, exitCode);
}

bool TInstallWizard::RestartFromTemp(const std::string& params, DWORD& copyExitCode, bool& copyRemoved) {
  copyRemoved = false;
  // The copy that will run elevated goes into a fresh protected folder, not under a predictable
  // name in the temporary folder.
  std::unique_ptr<TProtectedFolder> folder;
  try {
    folder = std::make_unique<TProtectedFolder>();
  } catch (const SetupError& error) {
    ShowError(error.what());
    return false;
  }
  const std::string folderPath = folder->Path();
  const std::string copy = folderPath + ExtractFileName(ExePath);
  bool copied = CopyFileGbk(ExePath, copy, false) &&
                CopyFileGbk(ExeDir + "_setup.dat", folderPath + "_setup.dat", false);
  try {
    OutputFile discPathFile(copy + ".bpt");
    std::string line = ExeDir + "\r\n";
    discPathFile.Write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  } catch (const SetupError&) {
    // The copy is started anyway; without the file it hands over once more.
  }
  folder.reset();  // closed, so the copy can use its folder freely
  // The folder goes however the start ends (the user may refuse the elevation prompt). From
  // Windows Vista on RunFile waits for the copy; before, the copy still reads its files when
  // RunFile returns, and they go at the next start of Windows.
  struct TCopyRemoval {
    const std::string& folder;
    bool& removed;
    bool copyEnded;
    ~TCopyRemoval() { removed = RemoveFolderNowOrAtRestart(folder, copyEnded); }
  } removal{folderPath, copyRemoved, FOSVersion.MajorVersion >= 6};
  copyExitCode = RunFile(copy, params);
  return copied;
}

void TInstallWizard::QuitSetup() {
  FQuitRequested = true;
  PostQuitMessage(0);
}
