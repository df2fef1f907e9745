#include "engine/SysCompile.h"

#include <windows.h>
#include <rpc.h>

#include <cstdio>

#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

std::string ExeDir;
std::string ExePath;
std::string DiscPath;
TTempFiles TempFiles;

void InitProgramPaths() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  ExePath = GbkPathFromWindows(path);
  ExeDir = ExtractFilePath(ExePath);
}

void TTempFiles::DeleteAll() {
  for (const std::string& file : files_) DeleteFileGbk(file);
  files_.clear();
}

std::string GetTempDir() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  std::string folder = GbkPathFromWindows(std::wstring(buffer, length));
  if (!EndsWithBackslash(folder)) folder += '\\';
  return folder;
}

std::string NewGuidName() {
  // UuidCreate is what CoCreateGuid calls; taken from rpcrt4 directly, making a name does not
  // load ole32 and with it the window libraries, which a silent install otherwise never needs.
  UUID guid{};
  UuidCreate(&guid);
  char text[40];
  std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}
