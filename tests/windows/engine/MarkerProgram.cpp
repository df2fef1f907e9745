// A stand-in for the programs the install run starts (component programs, self-registering
// servers): it appends its command line and its working folder, as GBK lines, to its own path +
// ".ran", so a test can tell that it ran, how, and where. "--sleep N" anywhere on the command line,
// or N in a file of its own path + ".sleep" (for callers that make the command line themselves),
// makes it wait N milliseconds first, so a test can tell whether the caller waited for it.

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string ToGbk(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

DWORD SleepFromFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char digits[16] = {};
  DWORD read = 0;
  ReadFile(file, digits, sizeof digits - 1, &read, nullptr);
  CloseHandle(file);
  return static_cast<DWORD>(std::strtoul(digits, nullptr, 10));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring commandLine = GetCommandLineW();
  const std::wstring::size_type sleep = commandLine.find(L"--sleep ");
  if (sleep != std::wstring::npos) {
    Sleep(static_cast<DWORD>(std::wcstoul(commandLine.c_str() + sleep + 8, nullptr, 10)));
  } else {
    Sleep(SleepFromFile(std::wstring(self) + L".sleep"));
  }

  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  const std::string record = ToGbk(commandLine) + "\r\n" + ToGbk(folder) + "\r\n";

  HANDLE file = CreateFileW((std::wstring(self) + L".ran").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
