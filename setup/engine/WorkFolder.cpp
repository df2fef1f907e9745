#include "engine/WorkFolder.h"

#include <windows.h>
#include <sddl.h>

#include <memory>

#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

// Full access for SYSTEM and Administrators, inherited by everything inside; "P" keeps the
// temporary folder's own entries out.
constexpr const wchar_t* kProtectedAcl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  UniqueHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
  if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) return {};
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

// Deletes an item now (`now`), else, or when that fails, names it for deletion at the next start
// of Windows (`atRestart`). True when it is gone now.
bool DeleteItem(const std::wstring& path, bool folder, bool now, bool atRestart) {
  if (now) {
    if (!folder) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) return true;
  }
  if (atRestart) MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return false;
}

// The folder and everything below it, never following a link (a link inside goes as itself).
// Items below a folder come before it, so at the next start of Windows it is empty by its turn.
bool RemoveTree(const std::wstring& folder, bool now, bool atRestart) {
  bool gone = true;
  WIN32_FIND_DATAW entry;
  UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (search.Valid()) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (isFolder && !link) gone = RemoveTree(path, now, atRestart) && gone;
      if (!isFolder || link) gone = DeleteItem(path, isFolder, now, atRestart) && gone;
    } while (FindNextFileW(search.Get(), &entry));
  }
  search.Reset();  // a folder being searched cannot be removed
  return DeleteItem(folder, true, now, atRestart) && gone;
}

std::unique_ptr<TProtectedFolder>& WorkFolder() {
  static std::unique_ptr<TProtectedFolder> folder;
  return folder;
}

}  // namespace

bool IsProcessElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  UniqueHandle owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = sizeof elevation;
  return GetTokenInformation(token, TokenElevation, &elevation, size, &size) && elevation.TokenIsElevated != 0;
}

std::wstring ProtectedFolderAcl(const std::wstring& userSid) {
  std::wstring acl = kProtectedAcl;
  if (!userSid.empty()) acl += L"(A;OICI;FA;;;" + userSid + L")";
  return acl;
}

std::wstring ProtectedAclForThisProcess() {
  return ProtectedFolderAcl(IsProcessElevated() ? std::wstring() : CurrentUserSid());
}

TProtectedFolder::TProtectedFolder() : FPath(GetTempDir() + NewGuidName()) {
  std::wstring acl = ProtectedAclForThisProcess();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(acl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    throw SetupError("无法为临时文件夹设置访问权限：" + SystemErrorText(GetLastError()));
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  std::wstring path = wintext::ToWide(FPath);
  BOOL created = CreateDirectoryW(path.c_str(), &attributes);
  DWORD error = GetLastError();
  LocalFree(descriptor);
  if (!created) throw SetupError("无法创建临时文件夹“" + FPath + "”：" + SystemErrorText(error));
  // Held open without delete sharing: the folder cannot be renamed or removed while we use it.
  FHandle.Reset(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FPath += '\\';
}

void TProtectedFolder::Remove() {
  FHandle.Reset();
  RemoveTree(wintext::ToWide(FPath.substr(0, FPath.size() - 1)), true, false);
}

bool RemoveFolderNowOrAtRestart(const std::string& folder, bool now) {
  std::string path = folder;
  if (EndsWithBackslash(path)) path.pop_back();
  return RemoveTree(wintext::ToWide(path), now, true);
}

const std::string& GetWorkDir() {
  if (!WorkFolder()) WorkFolder() = std::make_unique<TProtectedFolder>();
  return WorkFolder()->Path();
}

void RemoveWorkFolder() {
  if (!WorkFolder()) return;
  WorkFolder()->Remove();
  WorkFolder().reset();
}
