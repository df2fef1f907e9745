#include "win32/RunLog.h"

#include <windows.h>

#include <optional>

#include "text/GbkText.h"
#include "text/LogLine.h"
#include "win32/ErrorText.h"
#include "win32/FinalPath.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"

namespace runlog {
namespace {

using win32::SystemErrorText;

UniqueHandle& LogFile() {
  static UniqueHandle file;
  return file;
}

std::string& LogPath() {
  static std::string path;
  return path;
}

std::string& LogProgram() {
  static std::string program;
  return program;
}

bool gJson = false;

std::string ToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

TLogTime Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  TLogTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, 0};
  time.Millisecond = now.wMilliseconds;
  TIME_ZONE_INFORMATION zone{};
  const DWORD which = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias;  // UTC minus local, in minutes
  if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  if (which != TIME_ZONE_ID_INVALID) time.UtcOffsetMinutes = -bias;
  return time;
}

std::string Utf8(const std::string& gbk) { return ToUtf8(wintext::ToWide(gbk)); }

void WriteLine(const char* step, const std::string& what, const char* outcome, const std::string& gbkText,
               std::optional<int> exitCode) {
  if (!IsOpen()) return;
  const TLogLine entry{Now(), step, Utf8(what), outcome, Utf8(gbkText), exitCode};
  const std::string line = gJson ? JsonLogLine(entry) : TextLogLine(entry);
  // No buffer of our own: once WriteFile returns, the line survives the end of this process.
  // (Forcing it to the disk at every line would slow an install of many files for little gain.)
  DWORD written = 0;
  WriteFile(LogFile().Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The handle functions of Windows Vista and later, looked up so that setup still starts on
// Windows XP (which has junctions but no symbolic links; there only the handle's own attributes
// are checked).
struct THandleFunctions {
  decltype(&SetFileInformationByHandle) SetInfo = nullptr;
};

const THandleFunctions& HandleFunctions() {
  static const THandleFunctions functions = [] {
    THandleFunctions found;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    found.SetInfo =
        reinterpret_cast<decltype(found.SetInfo)>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetFileInformationByHandle")));
    return found;
  }();
  return functions;
}

// The path Windows reached the open file by, GBK; empty when it cannot say.
std::string FinalPath(HANDLE file) { return wintext::ToGbk(win32::FinalPathOf(file)); }

// `path` with its short (8.3) names widened; the path itself when Windows cannot widen it.
std::string LongPath(const std::string& path) {
  const std::wstring longPath = win32::LongPathOf(wintext::ToWide(path));
  return longPath.empty() ? path : wintext::ToGbk(longPath);
}

std::string LinkRefused(const std::string& path, const std::string& what) {
  return "日志文件“" + path + "”" + what + "，" + LogProgram() + "不通过链接写入日志（它以管理员权限运行）。请另选日志文件。";
}

// Why the open file must not become the log; empty when it may. The handle decides, not the
// name: whatever stands at the name now is what was opened.
std::string LinkProblem(HANDLE file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) {
    return "无法读取日志文件“" + path + "”的属性：" + SystemErrorText(GetLastError());
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return LinkRefused(path, "是一个链接");
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "日志文件“" + path + "”是一个文件夹。";
  // Another name of the same file (a hard link) may lie anywhere on the volume.
  if (information.nNumberOfLinks > 1) return LinkRefused(path, "还有其它名称（硬链接）");
  // A link on the folders above, or (where Windows follows a link despite being asked not to, as
  // Wine does with a host's symbolic link) at the name itself: the file Windows reached has
  // another path than the one asked for.
  const std::string reached = FinalPath(file);
  if (!reached.empty() && !gbk::EqualsIgnoreAsciiCase(reached, path) &&
      !gbk::EqualsIgnoreAsciiCase(reached, LongPath(path))) {
    return LinkRefused(path, "实际指向“" + reached + "”（路径中有链接）");
  }
  return {};
}

// A file this run has just created, removed again through its handle.
void DeleteCreated(UniqueHandle& file) {
  if (HandleFunctions().SetInfo == nullptr) return;
  FILE_DISPOSITION_INFO disposition{TRUE};
  HandleFunctions().SetInfo(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
  file.Reset();
}

}  // namespace

std::string Open(const std::string& path, TLogStart start, const std::string& program) {
  Close();
  LogProgram() = program;
  const std::wstring wide = wintext::ToWide(path);
  // A link at the name is opened as itself (never followed), and nothing is created or emptied
  // before the handle has been checked: a link to another file must not cost that file a byte.
  // Readers may follow the log while setup writes it.
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, kFlags, nullptr));
  bool created = false;
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return "无法写入日志文件“" + path + "”：" + SystemErrorText(error);
    // CREATE_NEW fails on any entry of the name, a link to nowhere among them.
    file.Reset(CreateFileW(wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, FILE_SHARE_READ, nullptr,
                           CREATE_NEW, kFlags, nullptr));
    if (!file.Valid()) {
      const DWORD createError = GetLastError();
      if (createError == ERROR_FILE_EXISTS || createError == ERROR_ALREADY_EXISTS) {
        return LinkRefused(path, "的名称被一个指向别处的链接占用");
      }
      return "无法写入日志文件“" + path + "”：" + SystemErrorText(createError);
    }
    created = true;
  }
  const std::string problem = LinkProblem(file.Get(), path);
  if (!problem.empty()) {
    if (created) DeleteCreated(file);
    return problem;
  }
  if (created) {
    // The right to delete stays out of the log's handle: readers that follow the log (which do
    // not share deletion) could not open it. The file opened again must be the one checked.
    BY_HANDLE_FILE_INFORMATION checked{};
    GetFileInformationByHandle(file.Get(), &checked);
    file.Reset();  // closed first: it shares no writing
    file.Reset(CreateFileW(wide.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           kFlags, nullptr));
    if (!file.Valid()) return "无法写入日志文件“" + path + "”：" + SystemErrorText(GetLastError());
    BY_HANDLE_FILE_INFORMATION reopened{};
    if (!GetFileInformationByHandle(file.Get(), &reopened) ||
        reopened.dwVolumeSerialNumber != checked.dwVolumeSerialNumber ||
        reopened.nFileIndexHigh != checked.nFileIndexHigh || reopened.nFileIndexLow != checked.nFileIndexLow) {
      return LinkRefused(path, "在检查时被换成了别的文件");
    }
    const std::string again = LinkProblem(file.Get(), path);
    if (!again.empty()) return again;
  }
  LARGE_INTEGER start0{};
  if (start == TLogStart::Fresh) {
    if (!SetFilePointerEx(file.Get(), start0, nullptr, FILE_BEGIN) || !SetEndOfFile(file.Get())) {
      return "无法清空日志文件“" + path + "”：" + SystemErrorText(GetLastError());
    }
  } else if (!SetFilePointerEx(file.Get(), start0, nullptr, FILE_END)) {
    return "无法写入日志文件“" + path + "”：" + SystemErrorText(GetLastError());
  }
  LogFile() = std::move(file);
  LogPath() = path;
  gJson = IsJsonLogName(path);
  return {};
}

bool Reopen() {
  if (LogPath().empty()) return false;
  const std::string path = LogPath();
  return Open(path, TLogStart::Continue, LogProgram()).empty();
}

void Close() { LogFile().Reset(); }

bool IsOpen() { return LogFile().Valid(); }

void Step(const char* step, const std::string& what, const char* outcome, const std::string& gbkText) {
  WriteLine(step, what, outcome, gbkText, std::nullopt);
}

void Write(const std::string& gbkText) { WriteLine("run", std::string(), "", gbkText, std::nullopt); }

void Exit(int exitCode, const std::string& gbkText) { WriteLine("exit", std::string(), "", gbkText, exitCode); }

}  // namespace runlog
