#include "engine/ProgramStart.h"

#include <windows.h>

#include <memory>

#include "engine/FinishActions.h"
#include "engine/InstallWizard.h"
#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WorkFolder.h"
#include "engine/Sysfunc.h"
#include "format/FormatError.h"
#include "settings/CompileInfo.h"

namespace {

// The engine is freed also when a step fails; the reference to it goes with it.
struct EngineOwner {
  std::unique_ptr<TInstallWizard> engine = std::make_unique<TInstallWizard>();
  EngineOwner() { SetEngine(engine.get()); }
  ~EngineOwner() { SetEngine(nullptr); }
};

struct WindowsOwner {
  TStartupWindows& windows;
  ~WindowsOwner() { windows.FreeWindows(); }
};

SetupExitCode LoadAndInstall(TStartupWindows& windows) {
  EngineOwner owner;
  TInstallWizard& engine = *owner.engine;
  if (TCustomInstallWizard::IsDiscMode() && !TCustomInstallWizard::LoadDiscPath()) {
    engine.RestartFromTemp();
    return SetupExitCode::Done;
  }
  windows.CreateLoadingWindow(engine);
  WindowsOwner windowsOwner{windows};
  engine.LoadPackage([&] { windows.ShowLanguageDialog(engine); }, [&] { windows.ShowLoadingWindow(); },
                     [&] {
                       engine.SetOnLoadProgress(nullptr);
                       windows.CloseLoadingWindow();
                     });
  windows.CreateBackgroundWindow(engine);
  MsgCaption = engine.FInfo->GetProductName();
  if (!engine.FParms.MessageBefore.empty()) ShowInfo(engine.FParms.MessageBefore);
  if (!engine.FInfo->GetBackgroundPicture().empty()) windows.ShowBackgroundWindow();
  if (engine.FTrailer.Marker == 0) return SetupExitCode::Done;
  if (engine.HasWizardPages()) {
    windows.RunWizard(engine);
  } else {
    engine.RunInstall();
  }
  if (!engine.FInstalled) return SetupExitCode::Cancelled;
  RunAfterInstallActions(engine);
  if (!engine.FParms.MessageAfter.empty()) ShowInfo(engine.FParms.MessageAfter);
  if (!engine.FParms.WebLinkAfter.empty()) OpenWebPage(engine.FParms.WebLinkAfter);
  if (engine.FParms.Reboot) RestartWindows();
  return SetupExitCode::Done;
}

}  // namespace

SetupExitCode RunLoadedSetup(TStartupWindows& windows) {
  SetupExitCode result = SetupExitCode::Done;
  try {
    result = LoadAndInstall(windows);
  } catch (const SilentAbort&) {
    result = SetupExitCode::Cancelled;
  } catch (const NextDiscCancelled&) {
    result = SetupExitCode::Cancelled;
  } catch (const format::FormatError& error) {
    ShowError(std::string("安装包已损坏，无法继续安装。\r\n\r\n") + error.what());
    result = SetupExitCode::Failed;

  } catch (const std::exception& error) {
    // SetupError and SettingsError carry GBK text for the user. (DecompressError is a FormatError.)
    ShowError(std::string("安装程序无法继续：\r\n\r\n") + error.what());
    result = SetupExitCode::Failed;
  }
  TempFiles.DeleteAll();
  RemoveWorkFolder();
  return result;
}

SetupExitCode RelaunchElevated(const std::string& program, const std::string& params) {
  DWORD exitCode = static_cast<DWORD>(SetupExitCode::Done);
  try {
    RunAsAdmin(program, params, exitCode);
  } catch (const SilentAbort&) {
    return SetupExitCode::Cancelled;
  }
  return static_cast<SetupExitCode>(exitCode);
}

SetupExitCode RunSetup(const std::vector<std::string>& arguments, TStartupWindows& windows) {
  try {
    InitProgramPaths();
  } catch (const SetupError& error) {
    ShowError(std::string("安装程序无法继续：\r\n\r\n") + error.what());
    return SetupExitCode::Failed;
  }
  TOSVersion version;
  if (GetOSVersionInfo(version) && version.MajorVersion >= 6 && arguments.empty()) {
    // The elevated copy does the work; "-1" only marks it and is never read. Its exit code
    // becomes ours, so whoever started setup sees how the installation ended.
    return RelaunchElevated(ExePath, "-1");
  }
  return RunLoadedSetup(windows);
}
