// The program a finish action starts in the end-to-end tests: it leaves "<its own path>.ran"
// beside itself, holding the folder it was started in (UTF-8), and ends. A copy whose name holds
// "hang" then waits until it is killed, for tests of a run killed part way.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH];
  wchar_t folder[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD folderLength = GetCurrentDirectoryW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH || folderLength == 0 || folderLength >= MAX_PATH) return 1;
  const std::wstring marker = std::wstring(path, length) + L".ran";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string text = Utf8(std::wstring(folder, folderLength));
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  if (std::wstring(path, length).find(L"hang") != std::wstring::npos) Sleep(INFINITE);
  return ok ? 0 : 1;
}
