#include "SelfRemoval.h"

#include <windows.h>
#include <rpc.h>
#include <sddl.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "win32/Handles.h"
#include "RemovalPlan.h"
#include "SafeDelete.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

// How long the copy waits for the original to end, and then for Windows to let go of its file.
constexpr DWORD kOriginalLimitMs = 60000;
constexpr int kDeleteTries = 50;
constexpr DWORD kDeletePauseMs = 100;

void DeleteAtRestart(const std::string& path) {
  MoveFileExW(wintext::ToWide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return std::string();
  return wintext::ToGbk(std::wstring(buffer, length));
}

std::string CurrentUserSid() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return std::string();
  UniqueHandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return std::string();
  std::vector<std::uint8_t> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return std::string();
  LocalMemory<LPWSTR> text;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, text.Receive())) {
    return std::string();
  }
  return wintext::ToGbk(text.Get());
}

// In braces, as COM writes it. UuidCreate is what CoCreateGuid calls; taken from rpcrt4
// directly, making a name does not load ole32 and with it the window libraries, which a silent
// uninstall never needs (Wine then keeps its session's desktop a second longer).
std::string NewGuidText() {
  UUID guid{};
  if (UuidCreate(&guid) != RPC_S_OK) return std::string();
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

// A new folder in the temporary folder under a name nobody could have guessed, created with the
// protected access list; never one that existed before. Empty when none could be made.
std::string CreateProtectedFolder() {
  const std::string temp = TempFolder();
  if (temp.empty()) return std::string();
  LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wintext::ToWide(ProtectedFolderSddl(CurrentUserSid())).c_str(),
                                                            SDDL_REVISION_1, descriptor.Receive(), nullptr)) {
    return std::string();
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string guid = NewGuidText();
    if (guid.empty()) return std::string();
    const std::string folder = JoinPath(temp, "~uninstall" + guid);
    if (CreateDirectoryW(wintext::ToWide(folder).c_str(), &attributes)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

// Whether waiting (or the next start of Windows) can make the file go: not for a link or a path
// that names no single place.
bool Retryable(const TLeftover& stays) {
  return stays.Reason == TLeftReason::InUse || stays.Reason == TLeftReason::Failed;
}

void ScheduleAll(const std::string& program, const std::vector<std::string>& folders) {
  DeleteAtRestart(program);
  for (const std::string& folder : folders) DeleteAtRestart(folder);
}

bool StartCopy(const std::string& program, const std::vector<std::string>& folders, const std::string& folder,
               const std::string& copy) {
  if (!CopyFileW(wintext::ToWide(program).c_str(), wintext::ToWide(copy).c_str(), TRUE)) return false;
  HANDLE rawOriginal = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &rawOriginal, SYNCHRONIZE,
                       TRUE, 0)) {
    return false;
  }
  // Closed here once the copy has its own inherited handle.
  UniqueHandle original(rawOriginal);
  const std::uint64_t handleValue = reinterpret_cast<UINT_PTR>(rawOriginal);
  const std::wstring application = wintext::ToWide(copy);
  std::wstring line = wintext::ToWide(QuoteArgument(copy) + " " + FinishingArguments(handleValue, program, folders));
  const std::wstring workFolder = wintext::ToWide(folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, workFolder.c_str(),
                      &startup, &started)) {
    return false;
  }
  UniqueHandle thread(started.hThread);
  UniqueHandle process(started.hProcess);
  return true;
}

}  // namespace

std::string ProtectedFolderSddl(const std::string& userSid) {
  std::string sddl = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  if (!userSid.empty()) sddl += "(A;OICI;FA;;;" + userSid + ")";
  return sddl;
}

void HandOverProgramRemoval(const std::string& program, const std::vector<std::string>& folders) {
  const std::string folder = CreateProtectedFolder();
  if (!folder.empty()) {
    const std::string copy = JoinPath(folder, ExtractFileName(program));
    if (StartCopy(program, folders, folder, copy)) return;
    DeleteFileW(wintext::ToWide(copy).c_str());
    RemoveDirectoryW(wintext::ToWide(folder).c_str());
  }
  if (IsFullPath(program) && LinkOnPath(program).empty()) ScheduleAll(program, folders);
}

void FinishProgramRemoval(const TCommandLine& line, const std::string& self) {
  const UINT_PTR handleValue = static_cast<UINT_PTR>(line.OriginalProcess);
  if (handleValue == line.OriginalProcess) {
    UniqueHandle original(reinterpret_cast<HANDLE>(handleValue));
    WaitForSingleObject(original.Get(), kOriginalLimitMs);
  }
  // Windows may hold the file of a program that has just ended for a moment.
  std::optional<TLeftover> stays = DeleteRecordedFile(line.Program);
  for (int attempt = 1; attempt < kDeleteTries && stays && Retryable(*stays); ++attempt) {
    Sleep(kDeletePauseMs);
    stays = DeleteRecordedFile(line.Program);
  }
  if (!stays) {
    for (const std::string& folder : line.Folders) RemoveEmptyFolder(folder);
  } else if (Retryable(*stays)) {
    ScheduleAll(line.Program, line.Folders);
  }
  DeleteAtRestart(self);
  std::string ownFolder = ExtractFilePath(self);
  if (EndsWithBackslash(ownFolder)) ownFolder.pop_back();
  DeleteAtRestart(ownFolder);
}
