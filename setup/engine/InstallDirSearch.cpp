// Finding an earlier installation: in the registry, or by searching the disks.
#include <windows.h>

#include "engine/CustomInstallWizard.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "text/CommaList.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

struct RootKey {
  const char* Name;
  HKEY Key;
};

const RootKey kRootKeys[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

// A string value of an open key; empty when absent or not text.
std::string ReadStringValue(HKEY key, const std::string& name) {
  std::wstring wideName = wintext::ToWide(name);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
      ERROR_SUCCESS) {
    return {};
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return wintext::ToGbk(value);
}

}  // namespace

std::string TCustomInstallWizard::FindInstallDirInRegistry() {
  TCOMPILE_INSSEARCH_PARMS rule;
  FInfo->GetInstallSearch(rule);
  if (rule.RegKey.empty()) return {};
  TStringList pieces = SplitText(rule.RegKey, "\\");
  if (pieces.empty()) return {};
  HKEY root = HKEY_CURRENT_USER;
  for (const RootKey& candidate : kRootKeys) {
    if (gbk::EqualsIgnoreAsciiCase(pieces.front(), candidate.Name)) {
      root = candidate.Key;
      break;
    }
  }
  pieces.erase(pieces.begin());
  UniqueRegKey key;
  // Reading needs read rights only: asking for full access would fail on keys a limited user
  // may read but not change.
  if (RegOpenKeyExW(root, wintext::ToWide(JoinPathList(pieces)).c_str(), 0, KEY_READ, key.Receive()) !=
      ERROR_SUCCESS) {
    return {};
  }
  std::string result = ReadStringValue(key.Get(), rule.RegValue);
  if (!result.empty() && FileExists(result)) {
    result = ExtractFilePath(result);
    if (EndsWithBackslash(result)) result.pop_back();
  }
  return result;
}

std::string TCustomInstallWizard::FindInstallDirOnDisk() {
  TCOMPILE_INSSEARCH_PARMS rule;
  FInfo->GetInstallSearch(rule);
  std::vector<std::string> names = ParseCommaList(rule.FileNames);
  std::string result;
  if (rule.SearchSetupDirFirst) result = SearchFolderForFiles(ExeDir, names, FOnSearchProgress);
  if (result.empty()) {
    for (const std::string& drive : ListFixedDrives()) {
      result = SearchFolderForFiles(drive, names, FOnSearchProgress);
      if (!result.empty()) break;
    }
  }
  return result;
}

std::vector<std::string> ListFixedDrives() {
  std::vector<std::string> drives;
  DWORD mask = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    if ((mask & (1u << letter)) == 0) continue;
    std::string drive{static_cast<char>('A' + letter), ':'};
    UINT type = GetDriveTypeW(wintext::ToWide(drive + "\\").c_str());
    if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM) drives.push_back(drive);
  }
  return drives;
}

std::string SearchFolderForFiles(const std::string& folder, const std::vector<std::string>& names,
                                 const TSearchEvent& progress) {
  std::string base = folder;
  if (EndsWithBackslash(base)) base.pop_back();
  WIN32_FIND_DATAW entry;
  UniqueFindHandle search(FindFirstFileW(wintext::ToWide(base + "\\*.*").c_str(), &entry));
  if (!search.Valid()) return {};
  do {
    std::string name = wintext::ToGbk(entry.cFileName);
    if (name == "." || name == "..") continue;
    std::string path = base + "\\" + name;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // Junctions and symbolic links are not followed: they can point back up the tree.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        std::string found = SearchFolderForFiles(path, names, progress);
        if (!found.empty()) return found;
      }
    } else {
      for (const std::string& wanted : names) {
        if (gbk::EqualsIgnoreAsciiCase(wanted, name)) return base;
      }
    }
    if (progress) progress(path);
  } while (FindNextFileW(search.Get(), &entry));
  return {};
}
