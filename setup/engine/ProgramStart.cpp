#include "engine/ProgramStart.h"

#include <windows.h>

#include <memory>

#include "engine/FinishActions.h"
#include "engine/InstallWizard.h"
#include "engine/ParentConsole.h"
#include "engine/RunLog.h"
#include "engine/SetupError.h"
#include "engine/SetupMutex.h"
#include "engine/SysCompile.h"
#include "engine/Sysfunc.h"
#include "engine/UnattendedChoices.h"
#include "engine/WorkFolder.h"
#include "format/FormatError.h"
#include "settings/CompileInfo.h"
#include "text/GbkText.h"
#include "settings/LogText.h"
#include "win32/FinalPath.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"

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

// What the package is, for the log: names and counts, never a setting's value beyond these.
void LogPackage(const TInstallWizard& engine) {
  const TCompileInfo& info = *engine.FInfo;
  const std::string product = info.GetProductName() + " " + info.GetProductVersion();
  runlog::Step("package", product, "", "安装包：" + product + "（" + info.GetAuthorName() + "）");
  runlog::Step("package", product, "",
               "内容：" + std::to_string(info.FFileList.size()) + " 个文件和文件夹记录，" +
                   std::to_string(info.FRegList.size()) + " 个注册表值，" + std::to_string(info.FShortcutList.size()) +
                   " 个快捷方式，" + std::to_string(info.FComponentList.size()) + " 个组件");
  std::string pages;
  for (const std::string& page : info.GetPageNames()) pages += (pages.empty() ? "" : "，") + page;
  runlog::Step("package", product, "", "向导页面：" + (pages.empty() ? std::string("（无）") : pages));
}

// The disc handover: the copy gets the switches, and "-1" with them, since from Windows Vista on
// it is started elevated already. Its exit code becomes ours when it is known.
SetupExitCode HandOverFromDisc(TInstallWizard& engine, const TSetupCommandLine& options) {
  const std::string switches = options.SwitchesText();
  runlog::Write("光盘安装：复制到临时文件夹后由副本安装");
  DWORD copyExitCode = static_cast<DWORD>(SetupExitCode::Done);
  bool copyRemoved = false;
  // The copy continues the log meanwhile (it finds the disc path file beside itself); this
  // process continues it after the copy.
  runlog::Close();
  engine.RestartFromTemp(switches.empty() ? std::string() : "-1 " + switches, copyExitCode, copyRemoved);
  runlog::Reopen();
  runlog::Write(copyRemoved ? "光盘安装的副本已结束，临时文件夹中的副本已删除"
                            : "光盘安装的副本已结束，临时文件夹中的副本将在下次启动 Windows 时删除");
  return static_cast<SetupExitCode>(copyExitCode);
}

// After the install: the finish actions run in the wizard's run, and in a silent one only when
// "/RUN" asks for them; the restart counts among them, unless "/NORESTART" keeps it off. True when
// the package asks for a restart that did not happen.
bool FinishRun(TInstallWizard& engine, const TSetupCommandLine& options) {
  const bool finishActions = !options.Silent || options.RunFinishActions;
  if (finishActions) {
    RunAfterInstallActions(engine);
  } else if (engine.FParms.RunApp || engine.FParms.OpenReadme || engine.FParms.SetHomePage) {
    runlog::Step("finish", "", "skipped", "安装结束页的操作没有执行（静默安装，没有 /RUN）");
  }
  if (!engine.FParms.MessageAfter.empty()) ShowSettingInfo("完成后，弹出提示信息", engine.FParms.MessageAfter);
  if (!engine.FParms.WebLinkAfter.empty()) {
    if (finishActions) {
      const std::string address = AddressForLog(engine.FParms.WebLinkAfter);
      runlog::Step("finish", address, "done", "打开网页（完成后，弹出网页链接）：" + address);
      OpenWebPage(engine.FParms.WebLinkAfter);
    }
  }
  if (!engine.FParms.Reboot) return false;
  if (!finishActions) {
    runlog::Step("finish", "restart", "skipped", "安装包要求重新启动 Windows；静默安装没有 /RUN，没有重新启动");
    return true;
  }
  if (options.NoRestart) {
    runlog::Step("finish", "restart", "skipped", "安装包要求重新启动 Windows；有 /NORESTART，没有重新启动");
    return true;
  }
  runlog::Step("finish", "restart", "done", "重新启动 Windows");
  const std::string refused = RestartWindows();
  if (refused.empty()) return false;
  runlog::Step("finish", "restart", "failed", "Windows 没有重新启动：" + refused);
  return true;
}

SetupExitCode LoadAndInstall(TStartupWindows& windows, const TSetupCommandLine& options) {
  EngineOwner owner;
  TInstallWizard& engine = *owner.engine;
  if (TCustomInstallWizard::IsDiscMode() && !TCustomInstallWizard::LoadDiscPath()) {
    return HandOverFromDisc(engine, options);
  }
  const bool silent = options.Silent;
  engine.FSilent = silent;
  if (!silent) windows.CreateLoadingWindow(engine);
  WindowsOwner windowsOwner{windows};
  engine.LoadPackage(
      [&] {
        if (!silent) {
          windows.ShowLanguageDialog(engine);
        } else if (!engine.OfferedLanguages().empty()) {
          // What the dialog offers first, accepted.
          engine.SelectLanguage(engine.OfferedLanguages().front());
        }
      },
      [&] {
        if (!silent) windows.ShowLoadingWindow();
      },
      [&] {
        engine.SetOnLoadProgress(nullptr);
        if (!silent) windows.CloseLoadingWindow();
      });
  if (!silent) windows.CreateBackgroundWindow(engine);
  MsgCaption = engine.FInfo->GetProductName();
  if (engine.FTrailer.Marker != 0) LogPackage(engine);
  TSetupMutex productMutex;
  if (engine.FTrailer.Marker != 0 && !productMutex.Acquire(engine.FInfo->FHead.UninstallKey)) {
    throw SetupRefusal(SetupExitCode::AnotherSetupRunning, "“" + engine.FInfo->GetProductName() +
                                                               "”的另一个安装程序正在运行。请等它结束后再运行本安装程序。");
  }
  // A run of this product that was killed is undone before anything else: the pages and the
  // search for an earlier installation see the machine as it was before that run.
  if (engine.FTrailer.Marker != 0) engine.FinishInterruptedRun();
  if (!engine.FParms.MessageBefore.empty()) ShowSettingInfo("安装前，弹出信息提示", engine.FParms.MessageBefore);
  if (!silent && !engine.FInfo->GetBackgroundPicture().empty()) windows.ShowBackgroundWindow();
  if (engine.FTrailer.Marker == 0) {
    runlog::Write("安装程序中没有安装包，没有安装任何内容");
    return SetupExitCode::Done;
  }
  ApplyCommandLineChoices(engine, options);
  if (engine.HasWizardPages() && !silent) {
    windows.RunWizard(engine);
    // Only the install-folder page ends the program this way: an earlier installation it needs
    // is missing.
    if (!engine.FInstalled && engine.QuitRequested()) return SetupExitCode::InstallationMissing;
  } else {
    engine.RunInstall();
  }
  if (!engine.FInstalled) {
    runlog::Write("向导没有完成，没有安装");
    return SetupExitCode::Cancelled;
  }
  const bool restartDue = FinishRun(engine, options);
  if (engine.FSkippedFiles > 0) {
    runlog::Step("file", "", "skipped", "跳过的文件：" + std::to_string(engine.FSkippedFiles) + " 个");
  }
  if (!engine.FLeftOutActions.empty()) {
    runlog::Step("trust", "", "left-out", "没有运行、注册或导入的文件：" + std::to_string(engine.FLeftOutActions.size()) + " 个");
  }
  // Without the wizard nobody read the messages about skipped files or left-out actions: the exit
  // code tells. A file not started or registered may leave the product unusable; it comes first.
  const bool withoutWizard = !engine.HasWizardPages() || silent;
  if (withoutWizard && !engine.FLeftOutActions.empty()) return SetupExitCode::ActionsLeftOut;
  if (withoutWizard && engine.FSkippedFiles > 0) return SetupExitCode::FilesSkipped;
  return restartDue ? SetupExitCode::RestartRequired : SetupExitCode::Done;
}

// A refused run: the reason on the parent console and in the log, and in a message box unless
// no person is there to read it.
SetupExitCode Refuse(const SetupRefusal& refusal) {
  if (!Unattended()) WriteToParentConsole(refusal.what());
  if (refusal.SettingKey.empty()) {
    ShowError(refusal.what());
  } else {
    ShowSettingError(refusal.SettingKey, refusal.what());
  }
  return refusal.Code;
}

const char* ExitCodeMeaning(SetupExitCode code) {
  switch (code) {
    case SetupExitCode::Done: return "完成";
    case SetupExitCode::Failed: return "失败";
    case SetupExitCode::Cancelled: return "已取消";
    case SetupExitCode::BadCommandLine: return "命令行参数错误";
    case SetupExitCode::BadInstallFolder: return "安装文件夹不可用";
    case SetupExitCode::InstallationMissing: return "没有找到要求的早期安装";
    case SetupExitCode::FilesSkipped: return "已安装，但跳过了部分文件";
    case SetupExitCode::ActionsLeftOut: return "已安装，但没有运行、注册或导入非管理员可以更改的文件";
    case SetupExitCode::AnotherSetupRunning: return "同一产品的另一个安装程序正在运行";
    case SetupExitCode::RestartRequired: return "已安装，需要重新启动 Windows";
  }
  return "";
}

SetupExitCode RunLogged(TStartupWindows& windows, const TSetupCommandLine& options) {
  SetupExitCode result = SetupExitCode::Done;
  try {
    result = LoadAndInstall(windows, options);
  } catch (const SilentAbort&) {
    runlog::Write("已取消：没有得到管理员权限");
    result = SetupExitCode::Cancelled;
  } catch (const NextDiscCancelled&) {
    runlog::Write("已取消：没有放入下一张光盘");
    result = SetupExitCode::Cancelled;
  } catch (const SetupRefusal& refusal) {
    result = Refuse(refusal);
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

// Whether a command line that could not be read asked for silence: then no box may wait.
bool AsksForSilence(const std::string& arguments) {
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    const bool wordStart = i == 0 || arguments[i - 1] == ' ' || arguments[i - 1] == '\t' || arguments[i - 1] == '"';
    const bool wordEnd = i + 2 == arguments.size() || arguments[i + 2] == ' ' || arguments[i + 2] == '\t' ||
                         arguments[i + 2] == '"';
    if (wordStart && wordEnd && gbk::EqualsIgnoreAsciiCase(arguments.substr(i, 2), "/S")) return true;
  }
  return false;
}

// A log file named relative to the current folder is made absolute: an elevated copy starts in
// another folder.
std::string FullPath(const std::string& path) {
  const std::wstring full = win32::FullPathOf(wintext::ToWide(path));
  return full.empty() ? path : wintext::ToGbk(full);
}

bool ProcessIsElevated() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
  const UniqueHandle token(opened);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

}  // namespace

SetupExitCode RunLoadedSetup(TStartupWindows& windows, const TSetupCommandLine& options) {
  SetUnattended(options.Silent);
  if (!options.LogFile.empty()) {
    // The copy a disc handover started continues the log of the process that handed over.
    const std::string problem = runlog::Open(options.LogFile, TCustomInstallWizard::IsDiscHandoverCopy()
                                                                  ? runlog::TLogStart::Continue
                                                                  : runlog::TLogStart::Fresh);
    if (!problem.empty()) {
      const SetupExitCode result = Refuse(CommandLineError(SetupExitCode::BadCommandLine, problem));
      SetUnattended(false);
      return result;
    }
  }
  const std::string switches = options.SwitchesText();
  runlog::Write("安装程序：" + ExePath + (switches.empty() ? std::string() : " " + switches));
  const SetupExitCode result = RunLogged(windows, options);
  runlog::Exit(static_cast<int>(result),
               "退出代码：" + std::to_string(static_cast<int>(result)) + "（" + ExitCodeMeaning(result) + "）");
  runlog::Close();
  SetUnattended(false);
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

SetupExitCode RunSetup(const std::string& arguments, TStartupWindows& windows) {
  TSetupCommandLine options;
  try {
    options = ParseSetupCommandLine(arguments);
  } catch (const CommandLineError& error) {
    SetUnattended(AsksForSilence(arguments));
    const SetupExitCode result = Refuse(error);
    SetUnattended(false);
    return result;
  }
  if (options.ShowHelp) {
    ShowInfo(SetupSwitchesHelp());
    return SetupExitCode::Done;
  }
  try {
    InitProgramPaths();
  } catch (const SetupError& error) {
    SetUnattended(options.Silent);
    ShowError(std::string("安装程序无法继续：\r\n\r\n") + error.what());
    SetUnattended(false);
    return SetupExitCode::Failed;
  }
  if (!options.LogFile.empty()) options.LogFile = FullPath(options.LogFile);
  TOSVersion version;
  const bool needsRelaunch = !options.HasSwitches() || !ProcessIsElevated();
  if (!options.Elevated && needsRelaunch && GetOSVersionInfo(version) && version.MajorVersion >= 6) {
    // The elevated copy does the work; "-1" only marks it. It gets the switches too. Its exit
    // code becomes ours, so whoever started setup sees how the installation ended.
    const std::string switches = options.SwitchesText();
    return RelaunchElevated(ExePath, switches.empty() ? std::string("-1") : "-1 " + switches);
  }
  return RunLoadedSetup(windows, options);
}
