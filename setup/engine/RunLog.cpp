#include "engine/RunLog.h"

#include <windows.h>

#include <cstdio>

#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace runlog {
namespace {

UniqueHandle& LogFile() {
  static UniqueHandle file;
  return file;
}

std::string ToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::string Timestamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

}  // namespace

bool Open(const std::string& path) {
  // Readers may follow the log while setup writes it.
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  LogFile() = std::move(file);
  return true;
}

void Close() { LogFile().Reset(); }

bool IsOpen() { return LogFile().Valid(); }

void Write(const std::string& gbkText) {
  if (!IsOpen()) return;
  // Line breaks inside a message stay inside its line, so every line starts with its time.
  std::wstring wide = wintext::ToWide(gbkText);
  for (wchar_t& c : wide) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  const std::string line = Timestamp() + ToUtf8(wide) + "\r\n";
  // No buffer of our own: once WriteFile returns, the line survives the end of this process.
  // (Forcing it to the disk at every line would slow an install of many files for little gain.)
  DWORD written = 0;
  WriteFile(LogFile().Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace runlog
