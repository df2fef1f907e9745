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

bool HookTakesOver(const TProgramLaunch& launch) { return Hook() && Hook()(launch); }

bool ApplicationEnding() {
  TInstallWizard* engine = Engine();
  return engine != nullptr && engine->QuitRequested();
}

}  // namespace

void SetProgramLaunchHook(ProgramLaunchHook hook) { Hook() = std::move(hook); }

UniqueHandle StartProgram(const std::string& application, const std::string& commandLine) {
  if (HookTakesOver({application, commandLine, "", false})) return UniqueHandle();
  return win32::StartProgram(application, commandLine);
}

UniqueHandle ShellStartProgram(const std::string& file, const std::string& params, const std::string& directory) {
  if (HookTakesOver({file, params, directory, true})) return UniqueHandle();
  std::wstring fileName = wintext::ToWide(file);
  std::wstring parameters = wintext::ToWide(params);
  std::wstring folder = wintext::ToWide(directory);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // A program that cannot be started is passed over without the shell's own error box.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = GetActiveWindow();
  info.lpFile = fileName.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!systemshell::ShellExecuteEx(&info)) return UniqueHandle();
  return UniqueHandle(info.hProcess);
}

bool WaitForProgram(HANDLE process, DWORD limitMs) {
  return win32::WaitForProgram(process, limitMs, [] { return !ApplicationEnding(); });
}
