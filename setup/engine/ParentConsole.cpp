#include "engine/ParentConsole.h"

#include <windows.h>

#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace {

void WriteUtf8(HANDLE output, const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(output, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// A console takes the text as it is; a file or pipe gets UTF-8, like the log.
void WriteTo(HANDLE output, const std::wstring& text) {
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(output, &mode)) {
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  } else {
    WriteUtf8(output, text);
  }
}

}  // namespace

void WriteToParentConsole(const std::string& gbkText) {
  const std::wstring text = wintext::ToWide(gbkText) + L"\r\n";
  HANDLE given = GetStdHandle(STD_ERROR_HANDLE);
  if (given != nullptr && given != INVALID_HANDLE_VALUE && GetFileType(given) != FILE_TYPE_UNKNOWN) {
    WriteTo(given, text);
    return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  UniqueHandle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  // The prompt came back when setup started: a blank line sets the message apart from it.
  if (console.Valid()) WriteTo(console.Get(), L"\r\n" + text);
  FreeConsole();
}
