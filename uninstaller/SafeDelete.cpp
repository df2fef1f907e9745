#include "SafeDelete.h"

#include <windows.h>
#include <winternl.h>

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

// LinkOnPath with the folders `checked` knows passed over, the item itself looked at too or only
// the folders above it.
std::string FirstLink(const std::string& path, TCheckedFolders* checked, bool item) {
  if (checked == nullptr && item) return LinkOnPath(path);
  const TStringList pieces = SplitText(path, "\\");
  const bool unc = path.rfind("\\\\", 0) == 0;
  // A drive is one piece ("C:"); a share two ("server", "share"), written with two backslashes.
  const std::size_t top = unc ? 2 : 1;
  std::string level = unc ? "\\\\" : "";
  const std::size_t end = item ? pieces.size() : (pieces.empty() ? 0 : pieces.size() - 1);
  for (std::size_t i = 0; i < end; ++i) {
    level += (i == 0 ? "" : "\\") + pieces[i];
    if (i + 1 <= top) continue;
    const bool folder = i + 1 < pieces.size();
    if (folder && checked != nullptr && checked->Knows(level)) continue;
    const TEntry entry = LookAt(level);
    if (!entry.Exists) break;
    if (IsLink(entry)) return level;
    if (folder && checked != nullptr) checked->Add(level);
  }
  return std::string();
}

// The checks every deletion starts with. Fills `entry`; returns what stays, if the item must.
std::optional<TLeftover> Check(const std::string& path, TEntry& entry, TCheckedFolders* checked) {
  if (!IsFullPath(path)) return Left(path, TLeftReason::NotFullPath);
  if (!FirstLink(path, checked, true).empty()) return Left(path, TLeftReason::Link);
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

// NtCreateFile, the one call that opens an item by its name inside a folder's handle.
struct TRelativeOpen {
  using CreateFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                          ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
  using ErrorFunction = ULONG(NTAPI*)(NTSTATUS);
  CreateFunction Create = nullptr;
  ErrorFunction ErrorOf = nullptr;
  bool Available() const { return Create != nullptr && ErrorOf != nullptr; }
};

const TRelativeOpen& RelativeOpen() {
  static const TRelativeOpen functions = [] {
    TRelativeOpen found;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return found;
    found.Create = reinterpret_cast<TRelativeOpen::CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
    found.ErrorOf = reinterpret_cast<TRelativeOpen::ErrorFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    return found;
  }();
  return functions;
}

// The access and sharing of every item opened for its deletion: no one may rename, replace or
// delete it while it is held.
constexpr DWORD kItemAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kItemSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The folder part and the name of a file's path "X:\folder\name" whose folder lies below the
// drive's root; false for any other path (a share's, a drive root's, a name of dots), which then
// goes by its whole path.
bool SplitBelowDrive(const std::string& path, std::string& folder, std::wstring& name) {
  if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return false;
  // Read character by character: a byte that looks like a backslash may end a GBK character.
  const std::string last = ExtractFileName(path);
  if (last.empty() || last == "." || last == ".." || path.size() < last.size() + 5) return false;
  folder = path.substr(0, path.size() - last.size() - 1);
  if (EndsWithBackslash(folder)) return false;
  name = wintext::ToWide(last);
  return !name.empty();
}

// The held folder of `folder`, opened and checked now when another one (or none) is held; null
// when it cannot be held (someone else holds it for deletion, it is a link or was not reached
// by its path): its files then go by their paths.
HANDLE HeldFolder(const std::string& folder, TCheckedFolders& checked) {
  if (HANDLE held = checked.Held(folder)) return held;
  if (checked.Refused(folder) || !checked.Active() || !RelativeOpen().Available()) return nullptr;
  UniqueHandle handle(CreateFileW(wintext::ToWide(folder).c_str(), FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!handle.Valid() || !HandleFunctions().GetInfo(handle.Get(), FileAttributeTagInfo, &tag, sizeof(tag))) {
    checked.Refuse(folder);
    return nullptr;
  }
  const TEntry seen{true, 0, tag.FileAttributes, tag.ReparseTag};
  if (!IsFolder(seen) || IsLink(seen) || !ReachedDirectly(handle.Get(), folder)) {
    checked.Refuse(folder);
    return nullptr;
  }
  checked.Hold(folder, std::move(handle));
  return checked.Held(folder);
}

// Opens the item `name` inside the held folder `folder` as itself; sets `error` when it cannot.
UniqueHandle OpenInFolder(HANDLE folder, const std::wstring& name, DWORD& error) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE item = nullptr;
  const NTSTATUS result = RelativeOpen().Create(
      &item, kItemAccess | SYNCHRONIZE, &attributes, &status, nullptr, 0, kItemSharing, FILE_OPEN,
      FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (result < 0) {
    error = RelativeOpen().ErrorOf(result);
    return UniqueHandle();
  }
  return UniqueHandle(item);
}

// Deletes the checked item through a handle: opened as itself (a link is never followed), held
// so that no one can rename, replace or delete it meanwhile, checked once more as the handle sees
// it, and deleted through that handle. `folder` says which kind the log names. A file whose
// folder `checked` holds is opened by its name inside that folder, which stands checked.
std::optional<TLeftover> DeleteThroughHandle(const std::string& path, const TEntry& entry, bool folder,
                                             TCheckedFolders* checked = nullptr) {
  const THandleFunctions& functions = HandleFunctions();
  const bool readOnly = (entry.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  UniqueHandle item;
  DWORD error = ERROR_SUCCESS;
  bool insideHeld = false;
  std::string folderPath;
  std::wstring name;
  if (!folder && checked != nullptr && SplitBelowDrive(path, folderPath, name)) {
    if (HANDLE held = HeldFolder(folderPath, *checked)) {
      item = OpenInFolder(held, name, error);
      insideHeld = true;
    }
  }
  if (!insideHeld) {
    item.Reset(CreateFileW(wintext::ToWide(path).c_str(), kItemAccess, kItemSharing, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!item.Valid()) error = GetLastError();
  }
  if (!item.Valid()) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return Left(path, ReasonFor(error), error);
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!functions.GetInfo(item.Get(), FileAttributeTagInfo, &tag, sizeof(tag))) {
    return Left(path, TLeftReason::Failed, GetLastError());
  }
  const TEntry seen{true, 0, tag.FileAttributes, tag.ReparseTag};
  if (IsLink(seen) || (!insideHeld && !ReachedDirectly(item.Get(), path))) return Left(path, TLeftReason::Link);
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
  error = GetLastError();
  if (clearReadOnly && basic.FileAttributes != 0) functions.SetInfo(item.Get(), FileBasicInfo, &basic, sizeof(basic));
  if (folder && error == ERROR_DIR_NOT_EMPTY) return Left(path, TLeftReason::NotEmpty, error);
  return Left(path, ReasonFor(error), error);
}

}  // namespace

void SetDeletionSeam(TDeletionSeam seam) { Seam() = std::move(seam); }

// Each look is a listing of the folder above for Windows (for Wine several server requests and a
// walk of the path): looking at all folders above every item made the uninstall of 4,002 files
// take three times as long as removing them.
TCheckedFolders::TCheckedFolders() : FActive(HandleFunctions().Available()) {}

HANDLE TCheckedFolders::Held(const std::string& folder) const {
  return FHeld.Valid() && FHeldPath == folder ? FHeld.Get() : nullptr;
}

void TCheckedFolders::Hold(const std::string& folder, UniqueHandle handle) {
  FHeld = std::move(handle);
  FHeldPath = folder;
}

void TCheckedFolders::Release() {
  FHeld.Reset();
  FHeldPath.clear();
}

std::string LinkOnPath(const std::string& path, TCheckedFolders* checked) { return FirstLink(path, checked, true); }

std::optional<TLeftover> DeleteRecordedFile(const std::string& path, TCheckedFolders* checked) {
  if (HandleFunctions().Available()) {
    // The handle tells what the item is (a link, a folder, read-only) as it is deleted; a look
    // at it before (two listings of its folder) would only say it once more.
    if (!IsFullPath(path)) return Left(path, TLeftReason::NotFullPath);
    if (!FirstLink(path, checked, false).empty()) return Left(path, TLeftReason::Link);
    return DeleteThroughHandle(path, TEntry{}, false, checked);
  }
  TEntry entry;
  if (auto stays = Check(path, entry, checked)) return stays;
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

std::optional<TLeftover> RemoveEmptyFolder(const std::string& path, TCheckedFolders* checked) {
  if (checked != nullptr) {
    checked->Forget(EndsWithBackslash(path) ? path.substr(0, path.size() - 1) : path);
    // A held folder cannot be deleted (nor the folders above it, which hold it).
    checked->Release();
  }
  if (HandleFunctions().Available()) {
    // The handle tells what the folder is, and Windows refuses to delete one that holds anything
    // (ERROR_DIR_NOT_EMPTY): two listings of the folder above and one of the folder itself would
    // only say the same first.
    if (!IsFullPath(path)) return Left(path, TLeftReason::NotFullPath);
    if (!FirstLink(path, checked, false).empty()) return Left(path, TLeftReason::Link);
    return DeleteThroughHandle(path, TEntry{}, true);
  }
  TEntry entry;
  if (auto stays = Check(path, entry, checked)) return stays;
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
