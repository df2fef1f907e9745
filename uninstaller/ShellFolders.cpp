#include "ShellFolders.h"

#include <windows.h>

#include "RemovalPlan.h"
#include "win32/GbkWide.h"
#include "win32/FinalPath.h"
#include "win32/LoadedModule.h"

namespace {

// The CSIDL numbers of shlobj.h: shell32 is not imported (see main.cpp), so neither is its header.
constexpr int kFolders[] = {
    0x0002,  // CSIDL_PROGRAMS
    0x000B,  // CSIDL_STARTMENU
    0x0010,  // CSIDL_DESKTOPDIRECTORY
    0x0016,  // CSIDL_COMMON_STARTMENU
    0x0017,  // CSIDL_COMMON_PROGRAMS
    0x0019,  // CSIDL_COMMON_DESKTOPDIRECTORY
    0x001A,  // CSIDL_APPDATA
    0x001C,  // CSIDL_LOCAL_APPDATA
    0x0023,  // CSIDL_COMMON_APPDATA
    0x0028,  // CSIDL_PROFILE
};

// The variables the installer's destination folders are resolved with.
const wchar_t* const kVariables[] = {L"APPDATA", L"ALLUSERSPROFILE", L"TEMP", L"USERPROFILE"};

void AddForms(std::vector<std::string>& folders, const std::wstring& wide) {
  std::string gbk;
  if (wide.empty()) return;
  // A folder GBK cannot hold is known by its short form only.
  const std::string given = wintext::ToGbkExact(wide, gbk) ? gbk : std::string();
  for (const std::string& form : PathForms(given.empty() ? wintext::ToGbk(wide) : given)) {
    bool known = false;
    for (const std::string& folder : folders) known = known || SamePath(folder, form);
    if (!known) folders.push_back(form);
  }
}


}  // namespace

std::vector<std::string> PathForms(const std::string& path) {
  std::vector<std::string> forms;
  if (path.empty()) return forms;
  forms.push_back(path);
  const std::wstring wide = wintext::ToWide(path);
  for (const std::wstring& other : {win32::LongPathOf(wide), win32::ShortPathOf(wide)}) {
    std::string gbk;
    if (other.empty() || !wintext::ToGbkExact(other, gbk)) continue;
    bool known = false;
    for (const std::string& form : forms) known = known || SamePath(form, gbk);
    if (!known) forms.push_back(gbk);
  }
  return forms;
}

std::vector<std::string> KnownShellFolders() {
  std::vector<std::string> folders;
  using FolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  const LoadedModule shell = win32::LoadSystemLibrary(L"shell32.dll");
  const auto folderPath = shell.Get() == nullptr ? nullptr
                                                 : reinterpret_cast<FolderPathFunction>(reinterpret_cast<void*>(
                                                       GetProcAddress(shell.Get(), "SHGetFolderPathW")));
  if (folderPath != nullptr) {
    for (int csidl : kFolders) {
      wchar_t path[MAX_PATH] = {};
      if (folderPath(nullptr, csidl, nullptr, 0, path) == S_OK) AddForms(folders, path);
    }
  }
  for (const wchar_t* variable : kVariables) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(variable, value, MAX_PATH);
    if (length > 0 && length < MAX_PATH) AddForms(folders, value);
  }
  return folders;
}
