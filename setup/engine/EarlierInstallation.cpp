// The earlier installation of the same UninstallKey: its uninstaller and log, found through its
// entry in the Windows list of installed programs, for the log this run writes (LogMerge.h).
#include <windows.h>

#include <algorithm>

#include "engine/InstallWizard.h"
#include "engine/LogMerge.h"
#include "engine/RunLog.h"
#include "engine/WinFiles.h"
#include "format/UninstallLog.h"
#include "win32/HeldFile.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"
#include "win32/WriteTrust.h"

namespace {

constexpr const char* kUninstallList = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::optional<std::string> ReadEntryString(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return wintext::ToGbk(value);
}

// The whole log, held so that nobody changes it while it is checked and read, when only the
// administrators can change or replace it: the uninstaller believes no other, and the merged log
// would otherwise carry another user's entries into one that only administrators can change.
bool ReadTrustedLog(const std::string& path, format::Bytes& bytes, std::string& problem) {
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    problem = "无法读取：" + SystemErrorText(GetLastError());
    return false;
  }
  if (const auto untrusted = win32::WhoMayChange(path, file.Get(), trust::TUse::Read)) {
    problem = "不可信：" + win32::TrustProblemText(*untrusted);
    return false;
  }
  const win32::TWholeFileRead read = win32::ReadWholeFile(file.Get(), format::kMaxUninstallLogFileSize, bytes);
  if (read.Result == win32::TWholeFileRead::TResult::TooLarge) {
    problem = "文件有 " + std::to_string(read.Size) + " 字节，不是卸载日志";
    return false;
  }
  if (read.Result == win32::TWholeFileRead::TResult::Failed) {
    problem = "无法读取：" + SystemErrorText(read.Error);
    return false;
  }
  return true;
}

}  // namespace

void TInstallWizard::DetectEarlierInstallation() {
  FEarlier.reset();
  const std::string& uninstallKey = FInfo->FHead.UninstallKey;
  if (!FInfo->GetUninstallEnabled() || uninstallKey.empty()) return;
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wintext::ToWide(kUninstallList + uninstallKey).c_str(), 0, KEY_QUERY_VALUE,
                    key.Receive()) != ERROR_SUCCESS) {
    return;
  }
  const std::string program = UninstallerOfCommand(ReadEntryString(key.Get(), L"UninstallString").value_or(""));
  if (program.empty()) {
    runlog::Step("upgrade", "", "not-merged", "早期安装：卸载项没有指明卸载程序，卸载日志不合并");
    return;
  }
  TEarlierInstallation earlier;
  earlier.Program = program;
  earlier.LogPath = LogBesideUninstaller(program);
  // Whatever is wrong with the earlier log, the install goes on; only the run's log says so.
  format::Bytes bytes;
  std::string problem;
  std::optional<format::UninstallLog> log;
  if (ReadTrustedLog(earlier.LogPath, bytes, problem)) log = ReadEarlierLog(format::ByteView(bytes), uninstallKey, problem);
  if (!log) {
    runlog::Step("upgrade", earlier.LogPath, "not-merged", "早期安装的卸载日志“" + earlier.LogPath + "”不合并：" + problem);
    return;
  }
  earlier.Log = std::move(*log);
  runlog::Step("upgrade", earlier.LogPath, "merged",
               "早期安装：" + program + "；它的卸载日志有 " + std::to_string(earlier.Log.Files.size()) + " 个文件记录、" +
                   std::to_string(earlier.Log.Regs.size()) + " 个注册表记录，将并入本次安装的卸载日志");
  FEarlier = std::move(earlier);
}
