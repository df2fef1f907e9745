#include "engine/ProgramLaunch.h"

#include <shellapi.h>

#include "engine/InstallWizard.h"
#include "engine/Sysfunc.h"
#include "platform/SystemShell.h"
#include "win32/GbkWide.h"

namespace {

ProgramLaunchHook& Hook() {
  static ProgramLaunchHook hook;
  return hook;
}

// Windows' reason for a start that failed; never ERROR_SUCCESS, which would read as started.
DWORD LastErrorOfAFailedStart() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

TLaunchResult ShellLaunch(const TProgramLaunch& launch) {
  const std::wstring file = wintext::ToWide(launch.Application);
  const std::wstring parameters = wintext::ToWide(launch.CommandLine);
  const std::wstring folder = wintext::ToWide(launch.Directory);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  switch (launch.Way) {
    case TLaunchWay::ShellDefault:
      // A program that cannot be started is passed over without the shell's own error box.
      info.fMask |= SEE_MASK_FLAG_NO_UI;
      info.hwnd = GetActiveWindow();
      break;
    case TLaunchWay::ShellOpen:
      info.lpVerb = L"open";
      break;
    case TLaunchWay::ShellRunAs:
      // The caller tells the user about a failure; the wait for DDE keeps the start complete
      // before this process goes on.
      info.fMask |= SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS;
      info.lpVerb = L"runas";
      break;
    case TLaunchWay::Direct:
      break;
  }
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = launch.Show;
  TLaunchResult result;
  if (!systemshell::ShellExecuteEx(&info)) {
    result.Error = LastErrorOfAFailedStart();
    return result;
  }
  result.Process = UniqueHandle(info.hProcess);
  return result;
}

bool ApplicationEnding() {
  TInstallWizard* engine = Engine();
  return engine != nullptr && engine->QuitRequested();
}

}  // namespace

void SetProgramLaunchHook(ProgramLaunchHook hook) { Hook() = std::move(hook); }

TLaunchResult LaunchProgram(const TProgramLaunch& launch) {
  TLaunchResult result;
  if (Hook() && Hook()(launch, result)) return result;
  if (launch.Way != TLaunchWay::Direct) return ShellLaunch(launch);
  result.Process = win32::StartProgram(launch.Application, launch.CommandLine);
  if (!result.Process.Valid()) result.Error = LastErrorOfAFailedStart();
  return result;
}

UniqueHandle StartProgram(const std::string& application, const std::string& commandLine) {
  return LaunchProgram({application, commandLine, "", TLaunchWay::Direct}).Process;
}

UniqueHandle ShellStartProgram(const std::string& file, const std::string& params, const std::string& directory) {
  return LaunchProgram({file, params, directory, TLaunchWay::ShellDefault}).Process;
}

bool WaitForProgram(HANDLE process, DWORD limitMs) {
  return win32::WaitForProgram(process, limitMs, [] { return !ApplicationEnding(); });
}
