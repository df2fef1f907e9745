#include "win32/ProgramStart.h"

#include "win32/GbkWide.h"

namespace win32 {
namespace {

std::string FolderFrom(UINT(WINAPI* getFolder)(LPWSTR, UINT)) {
  wchar_t folder[MAX_PATH + 1] = {};
  UINT length = getFolder(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::string();
  std::wstring text(folder, length);
  if (!text.empty() && text.back() == L'\\') text.pop_back();
  return wintext::ToGbk(text);
}

}  // namespace

std::string SystemFolder() { return FolderFrom(GetSystemDirectoryW); }

std::string WindowsFolder() { return FolderFrom(GetWindowsDirectoryW); }

UniqueHandle StartProgram(const std::string& application, const std::string& commandLine) {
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

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit request for the message loop that owns it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool WaitForProgram(HANDLE process, DWORD limitMs, const std::function<bool()>& keepWaiting) {
  // GetTickCount wraps after 49 days; the unsigned difference stays right across the wrap.
  const DWORD start = GetTickCount();
  for (;;) {
    if (WaitForSingleObject(process, 10) != WAIT_TIMEOUT) return true;
    PumpMessages();
    if (keepWaiting && !keepWaiting()) return false;
    if (limitMs != INFINITE && GetTickCount() - start >= limitMs) return false;
  }
}

}  // namespace win32
