#include "engine/ProgramLaunch.h"

#include <shellapi.h>

#include "engine/InstallWizard.h"
#include "engine/Sysfunc.h"
#include "settings/GbkText.h"
#include "settings/SystemShell.h"
#include "settings/WinText.h"

namespace {

ProgramLaunchHook& Hook() {
  static ProgramLaunchHook hook;
  return hook;
}

bool HookTakesOver(const TProgramLaunch& launch) { return Hook() && Hook()(launch); }

std::string FolderFrom(UINT(WINAPI* getFolder)(LPWSTR, UINT)) {
  wchar_t folder[MAX_PATH + 1] = {};
  UINT length = getFolder(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::string();
  std::wstring text(folder, length);
  if (!text.empty() && text.back() == L'\\') text.pop_back();
  return wintext::ToGbk(text);
}

bool ApplicationEnding() {
  TInstallWizard* engine = Engine();
  return engine != nullptr && engine->QuitRequested();
}

}  // namespace

void SetProgramLaunchHook(ProgramLaunchHook hook) { Hook() = std::move(hook); }

std::string SystemFolder() { return FolderFrom(GetSystemDirectoryW); }

std::string WindowsFolder() { return FolderFrom(GetWindowsDirectoryW); }

UniqueHandle StartProgram(const std::string& application, const std::string& commandLine) {
  if (HookTakesOver({application, commandLine, "", false})) return UniqueHandle();
  std::wstring applicationName = wintext::ToWide(application);
  // CreateProcessW may write into the command line, so it gets a buffer of its own.
  std::wstring line = wintext::ToWide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(applicationName.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return UniqueHandle();
  }
  UniqueHandle thread(process.hThread);
  return UniqueHandle(process.hProcess);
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
  // GetTickCount wraps after 49 days; the unsigned difference stays right across the wrap.
  const DWORD start = GetTickCount();
  for (;;) {
    if (WaitForSingleObject(process, 10) != WAIT_TIMEOUT) return true;
    ProcessMessages();
    if (ApplicationEnding()) return false;
    if (limitMs != INFINITE && GetTickCount() - start >= limitMs) return false;
  }
}

HKEY RootKeyByName(std::string_view name) {
  static const struct {
    const char* Name;
    HKEY Key;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", HKEY_USERS},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  for (const auto& root : kRoots) {
    if (gbk::EqualsIgnoreAsciiCase(name, root.Name)) return root.Key;
  }
  return HKEY_CURRENT_USER;
}
