#include "SafeDelete.h"

#include <windows.h>

#include "win32/FinalPath.h"
#include "win32/Handles.h"
#include "RemovalPlan.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/PathLinks.h"

namespace {

using TEntry = win32::TDirectoryEntry;

TEntry LookAt(const std::string& path) { return win32::LookAtEntry(path); }

bool IsLink(const TEntry& entry) { return win32::IsLinkEntry(entry); }

bool IsFolder(const TEntry& entry) { return (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

TLeftover Left(const std::string& path, TLeftReason reason, DWORD error = 0) { return {path, reason, error}; }

TLeftReason ReasonFor(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? TLeftReason::InUse : TLeftReason::Failed;
}

// The checks every deletion starts with. Fills `entry`; returns what stays, if the item must.
std::optional<TLeftover> Check(const std::string& path, TEntry& entry) {
  if (!IsFullPath(path)) return Left(path, TLeftReason::NotFullPath);
  if (!LinkOnPath(path).empty()) return Left(path, TLeftReason::Link);
  entry = LookAt(path);
  if (entry.Error != 0) return Left(path, TLeftReason::Failed, entry.Error);
  return std::nullopt;
}

TDeletionSeam& Seam() {
  static TDeletionSeam seam;
  return seam;
}

// The file functions of Windows Vista and later, looked up so that the program still starts on
// Windows XP, where deletion falls back to going by the path once it has been checked.
struct THandleFunctions {
  decltype(&GetFileInformationByHandleEx) GetInfo = nullptr;
  decltype(&SetFileInformationByHandle) SetInfo = nullptr;
  bool Available() const { return GetInfo != nullptr && SetInfo != nullptr && win32::FinalPathAvailable(); }
};

const THandleFunctions& HandleFunctions() {
  static const THandleFunctions functions = [] {
    THandleFunctions found;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto look = [kernel](const char* name) { return reinterpret_cast<void*>(GetProcAddress(kernel, name)); };
    found.GetInfo = reinterpret_cast<decltype(found.GetInfo)>(look("GetFileInformationByHandleEx"));
    found.SetInfo = reinterpret_cast<decltype(found.SetInfo)>(look("SetFileInformationByHandle"));
    return found;
  }();
  return functions;
}

// Whether the open item is the one the path names, reached without a link on the way: Windows
// names it by the path it really took. Short (8.3) names in the log's path are widened first.
bool ReachedDirectly(HANDLE item, const std::string& path) {
  const std::string reached = wintext::ToGbk(win32::FinalPathOf(item));
  if (reached.empty()) return false;
  if (SamePath(reached, path)) return true;
  const std::wstring longPath = win32::LongPathOf(wintext::ToWide(path));
  return !longPath.empty() && SamePath(reached, wintext::ToGbk(longPath));
}

// Deletes the checked item through a handle: opened as itself (a link is never followed), held
// so that no one can rename, replace or delete it meanwhile, checked once more as the handle sees
// it, and deleted through that handle. `folder` says which kind the log names.
std::optional<TLeftover> DeleteThroughHandle(const std::string& path, const TEntry& entry, bool folder) {
  const THandleFunctions& functions = HandleFunctions();
  const std::wstring widePath = wintext::ToWide(path);
  const bool readOnly = (entry.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  UniqueHandle item(CreateFileW(widePath.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!item.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return Left(path, ReasonFor(error), error);
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!functions.GetInfo(item.Get(), FileAttributeTagInfo, &tag, sizeof(tag))) {
    return Left(path, TLeftReason::Failed, GetLastError());
  }
  const TEntry seen{true, 0, tag.FileAttributes, tag.ReparseTag};
  if (IsLink(seen) || !ReachedDirectly(item.Get(), path)) return Left(path, TLeftReason::Link);
  if (IsFolder(seen) != folder) return Left(path, TLeftReason::WrongKind);
  if (Seam()) Seam()(path);

  FILE_BASIC_INFO basic{};
  const bool clearReadOnly = (tag.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0 || readOnly;
  if (clearReadOnly && functions.GetInfo(item.Get(), FileBasicInfo, &basic, sizeof(basic))) {
    FILE_BASIC_INFO writable = basic;
    writable.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    functions.SetInfo(item.Get(), FileBasicInfo, &writable, sizeof(writable));
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (functions.SetInfo(item.Get(), FileDispositionInfo, &disposition, sizeof(disposition))) return std::nullopt;
  const DWORD error = GetLastError();
  if (clearReadOnly && basic.FileAttributes != 0) functions.SetInfo(item.Get(), FileBasicInfo, &basic, sizeof(basic));
  if (folder && error == ERROR_DIR_NOT_EMPTY) return Left(path, TLeftReason::NotEmpty, error);
  return Left(path, ReasonFor(error), error);
}

}  // namespace

void SetDeletionSeam(TDeletionSeam seam) { Seam() = std::move(seam); }

std::optional<TLeftover> DeleteRecordedFile(const std::string& path) {
  TEntry entry;
  if (auto stays = Check(path, entry)) return stays;
  if (!entry.Exists) return std::nullopt;
  if (IsFolder(entry)) return Left(path, TLeftReason::WrongKind);
  if (HandleFunctions().Available()) return DeleteThroughHandle(path, entry, false);
  const std::wstring widePath = wintext::ToWide(path);
  const bool readOnly = (entry.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesW(widePath.c_str(), entry.Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (DeleteFileW(widePath.c_str())) return std::nullopt;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (readOnly) SetFileAttributesW(widePath.c_str(), entry.Attributes);
  return Left(path, ReasonFor(error), error);
}

std::optional<TLeftover> RemoveEmptyFolder(const std::string& path) {
  TEntry entry;
  if (auto stays = Check(path, entry)) return stays;
  if (!entry.Exists) return std::nullopt;
  if (!IsFolder(entry)) return Left(path, TLeftReason::WrongKind);
  WIN32_FIND_DATAW data{};
  UniqueFindHandle find(FindFirstFileW(wintext::ToWide(JoinPath(path, "*")).c_str(), &data));
  if (find.Valid()) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") return Left(path, TLeftReason::NotEmpty);
    } while (FindNextFileW(find.Get(), &data));
  }
  if (HandleFunctions().Available()) return DeleteThroughHandle(path, entry, true);
  const std::wstring widePath = wintext::ToWide(path);
  const bool readOnly = (entry.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) SetFileAttributesW(widePath.c_str(), entry.Attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (RemoveDirectoryW(widePath.c_str())) return std::nullopt;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
  if (readOnly) SetFileAttributesW(widePath.c_str(), entry.Attributes);
  return Left(path, error == ERROR_DIR_NOT_EMPTY ? TLeftReason::NotEmpty : ReasonFor(error), error);
}

bool FolderHoldsOnly(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW data{};
  UniqueFindHandle find(FindFirstFileW(wintext::ToWide(JoinPath(folder, "*")).c_str(), &data));
  if (!find.Valid()) return false;
  int others = 0;
  bool found = false;
  do {
    const std::wstring entry = data.cFileName;
    if (entry == L"." || entry == L"..") continue;
    if (SamePath(wintext::ToGbk(entry), name)) {
      found = true;
    } else {
      ++others;
    }
  } while (FindNextFileW(find.Get(), &data));
  return found && others == 0;
}

bool PathExists(const std::string& path) { return LookAt(path).Exists; }
