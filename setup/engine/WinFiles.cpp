#include "engine/WinFiles.h"

#include <ntsecapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/SetupError.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

DWORD Attributes(const std::string& path) { return GetFileAttributesW(wintext::ToWide(path).c_str()); }

// Large reads and writes are split so each call's length fits a DWORD with room to spare.
constexpr std::size_t kMaxIoBytes = 64u * 1024 * 1024;

FileInformationSetter& SetterSlot() {
  static FileInformationSetter setter = reinterpret_cast<FileInformationSetter>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetFileInformationByHandle")));
  return setter;
}

// How a system or file system says it cannot rename through a handle (ERROR_PROC_NOT_FOUND: the
// function itself is missing); a move by name still can.
bool HandleRenameRefused(DWORD error) {
  return error == ERROR_PROC_NOT_FOUND || error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION;
}

// Runs `replace` once more with a read-only `destination` made writable, when that is why it was
// refused; the destination gets its attributes back when the second try fails as well.
template <typename Replace>
DWORD RetryOverReadOnly(DWORD error, const std::wstring& destination, Replace replace) {
  if (error != ERROR_ACCESS_DENIED) return error;
  const DWORD attributes = GetFileAttributesW(destination.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return error;
  }
  DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (writable == 0) writable = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileAttributesW(destination.c_str(), writable)) return error;
  error = replace();
  if (error != ERROR_SUCCESS) SetFileAttributesW(destination.c_str(), attributes);
  return error;
}

DWORD MoveByName(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS
                                                                                                  : GetLastError();
}

}  // namespace

std::uint64_t RandomNumber() {
  std::uint64_t number = 0;
  if (RtlGenRandom(&number, sizeof(number))) return number;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
}

FileInformationSetter SetFileInformationFunction() { return SetterSlot(); }

FileInformationSetter ReplaceSetFileInformationFunction(FileInformationSetter replacement) {
  FileInformationSetter previous = SetterSlot();
  SetterSlot() = replacement;
  return previous;
}

bool FileExists(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(const std::string& path) {
  std::string folder = path;
  if (EndsWithBackslash(folder)) folder.pop_back();
  if (folder.empty()) return false;
  if (DirectoryExists(folder)) return true;
  std::string parent = ExtractFilePath(folder);
  if (EndsWithBackslash(parent)) parent.pop_back();
  // Stop at a drive ("C:") or a share root; CreateDirectory then reports what is wrong.
  if (!parent.empty() && parent != folder && parent.back() != ':') ForceDirectories(parent);
  CreateDirectoryW(wintext::ToWide(folder).c_str(), nullptr);
  return DirectoryExists(folder);
}

bool DeleteFileGbk(const std::string& path) { return DeleteFileW(wintext::ToWide(path).c_str()) != 0; }

bool CopyFileGbk(const std::string& from, const std::string& to, bool overwrite) {
  return CopyFileW(wintext::ToWide(from).c_str(), wintext::ToWide(to).c_str(), overwrite ? FALSE : TRUE) != 0;
}

std::string GbkPathFromWindows(std::wstring_view path) {
  std::string gbk;
  if (wintext::ToGbkExact(path, gbk)) return gbk;
  const std::wstring full(path);
  std::wstring shortPath(MAX_PATH, L'\0');
  DWORD length = GetShortPathNameW(full.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length >= shortPath.size()) {
    shortPath.resize(length);
    length = GetShortPathNameW(full.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  }
  if (length > 0 && length < shortPath.size()) {
    shortPath.resize(length);
    if (wintext::ToGbkExact(shortPath, gbk)) return gbk;
  }
  throw SetupError("路径“" + wintext::ToGbk(path) +
                   "”中含有简体中文（GBK）编码无法表示的字符，而该位置没有可用的短文件名（8.3 格式），"
                   "安装程序无法使用它。请把安装程序放到名称只含中文、英文字母和数字的文件夹中，"
                   "或换一个这样的文件夹后再试。");
}

FileSource::FileSource(const std::string& path) : path_(path) {
  file_.Reset(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file_.Valid()) {
    throw SetupError("无法打开文件“" + path + "”：" + SystemErrorText(GetLastError()));
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_.Get(), &size)) throw SetupError("无法读取文件“" + path + "”的大小");
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

void FileSource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  if (offset >= readAheadStart_ && offset - readAheadStart_ + length <= readAhead_.size()) {
    std::memcpy(out, readAhead_.data() + (offset - readAheadStart_), length);
    return;
  }
  if (length >= kReadAheadBytes) {
    ReadDirect(offset, out, length);
    return;
  }
  // A small read brings in what follows it: the chunks of small files lie one after another, and
  // each read is two calls (a seek and a read), four for every chunk without this.
  const std::uint64_t left = offset < size_ ? size_ - offset : 0;
  const std::size_t fill = static_cast<std::size_t>(left < kReadAheadBytes ? left : kReadAheadBytes);
  if (fill < length) throw SetupError("文件“" + path_ + "”比预期的短，可能已损坏");
  readAhead_.resize(fill);
  readAheadStart_ = offset;
  try {
    ReadDirect(offset, readAhead_.data(), fill);
  } catch (...) {
    readAhead_.clear();
    throw;
  }
  std::memcpy(out, readAhead_.data(), length);
}

void FileSource::ReadDirect(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file_.Get(), position, nullptr, FILE_BEGIN)) {
    throw SetupError("无法读取文件“" + path_ + "”：" + SystemErrorText(GetLastError()));
  }
  while (length > 0) {
    DWORD want = static_cast<DWORD>(length < kMaxIoBytes ? length : kMaxIoBytes);
    DWORD got = 0;
    if (!ReadFile(file_.Get(), out, want, &got, nullptr)) {
      throw SetupError("无法读取文件“" + path_ + "”：" + SystemErrorText(GetLastError()));
    }
    if (got == 0) throw SetupError("文件“" + path_ + "”比预期的短，可能已损坏");
    out += got;
    length -= got;
  }
}

OutputFile OutputFile::CreateTemporary(const std::string& folder, const std::function<void()>& makeFolder,
                                       SECURITY_ATTRIBUTES* security,
                                       const std::function<void(const std::string&)>& beforeCreating) {
  // The old visible names first (kv_1000.tmp to kv_9998.tmp); when one after another is taken,
  // names of 64 random bits, which no one can fill in advance.
  constexpr int kShortNameTries = 32;
  constexpr int kTries = 64;
  DWORD error = ERROR_FILE_EXISTS;
  std::string path;
  bool folderMade = false;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::uint64_t random = RandomNumber();
    std::string number;
    if (attempt < kShortNameTries) {
      number = std::to_string(1000 + random % 8999);
    } else {
      static const char kDigits[] = "0123456789abcdef";
      for (int shift = 60; shift >= 0; shift -= 4) number += kDigits[(random >> shift) & 0xF];
    }
    path = folder + "kv_" + number + ".tmp";
    if (beforeCreating) beforeCreating(path);
    const std::wstring widePath = wintext::ToWide(path);
    // CREATE_NEW fails on any existing entry of the name; with FILE_FLAG_OPEN_REPARSE_POINT a
    // dangling link counts as one instead of having its target created. DELETE lets the finished
    // file be renamed through this handle (GENERIC_WRITE already holds attribute writing).
    UniqueHandle file(CreateFileW(widePath.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, security, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.Valid()) return OutputFile(path, std::move(file));
    error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND && makeFolder && !folderMade) {
      folderMade = true;
      makeFolder();
      continue;
    }
    // A folder or a file waiting to be deleted answers "access denied"; it is a taken name too.
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                       (error == ERROR_ACCESS_DENIED && GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (!taken) break;
  }
  // The folder is what the user can do something about; the temporary name means nothing to them.
  std::string named = folder;
  if (named.size() > 3 && EndsWithBackslash(named)) named.pop_back();
  throw SetupError("无法在文件夹“" + named + "”中创建临时文件：" + SystemErrorText(error));
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  file_.Reset(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_.Valid()) {
    throw SetupError("无法创建文件“" + path + "”：" + SystemErrorText(GetLastError()));
  }
}

void OutputFile::Write(const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    DWORD want = static_cast<DWORD>(length < kMaxIoBytes ? length : kMaxIoBytes);
    DWORD written = 0;
    if (!WriteFile(file_.Get(), data, want, &written, nullptr) || written == 0) {
      throw SetupError("无法写入文件“" + path_ + "”：" + SystemErrorText(GetLastError()));
    }
    data += written;
    length -= written;
  }
}

DWORD OutputFile::RenameThroughHandle(const std::wstring& destination) {
  const FileInformationSetter setter = SetFileInformationFunction();
  if (setter == nullptr) return ERROR_PROC_NOT_FOUND;
  // The structure ends in the name; FileNameLength counts its bytes without the terminator.
  const std::size_t nameBytes = destination.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(destination.begin(), destination.end(), rename->FileName);
  rename->FileName[destination.size()] = L'\0';
  if (setter(file_.Get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return ERROR_SUCCESS;
  return GetLastError();
}

DWORD OutputFile::ReplaceFile(const std::string& destination) {
  const std::wstring target = wintext::ToWide(destination);
  DWORD error = ERROR_INVALID_HANDLE;
  if (file_.Valid()) {
    error = RenameThroughHandle(target);
    error = RetryOverReadOnly(error, target, [&] { return RenameThroughHandle(target); });
  }
  if (!file_.Valid() || HandleRenameRefused(error)) {
    // A move by name opens the file for deleting, which this handle does not share.
    file_.Reset();
    const std::wstring source = wintext::ToWide(path_);
    error = MoveByName(source, target);
    error = RetryOverReadOnly(error, target, [&] { return MoveByName(source, target); });
  }
  if (error == ERROR_SUCCESS) path_ = destination;
  return error;
}

bool OutputFile::SetTimeAndAttributes(const FILETIME* lastWrite, DWORD attributes) {
  const FileInformationSetter setter = SetFileInformationFunction();
  if (setter == nullptr || !file_.Valid()) return false;
  // Zero times are left as they are.
  FILE_BASIC_INFO info{};
  if (lastWrite != nullptr) {
    info.LastWriteTime.LowPart = lastWrite->dwLowDateTime;
    info.LastWriteTime.HighPart = static_cast<LONG>(lastWrite->dwHighDateTime);
  }
  info.FileAttributes = attributes;
  return setter(file_.Get(), FileBasicInfo, &info, sizeof(info)) != 0;
}

void WriteFileReplacing(const std::string& path, format::ByteView bytes, SECURITY_ATTRIBUTES* security,
                        const std::function<void(const std::string&)>& beforeCreating) {
  OutputFile file = OutputFile::CreateTemporary(ExtractFilePath(path), {}, security, beforeCreating);
  const std::string temporary = file.Path();
  try {
    file.Write(bytes);
  } catch (...) {
    file.Close();
    DeleteFileGbk(temporary);
    throw;
  }
  const DWORD error = file.ReplaceFile(path);
  file.Close();
  if (error != ERROR_SUCCESS) {
    DeleteFileGbk(temporary);
    throw SetupError("无法写入文件“" + path + "”：" + SystemErrorText(error));
  }
}

bool ReadSmallFile(const std::string& path, std::string& content) {
  try {
    FileSource file(path);
    if (file.Size() > 64u * 1024 * 1024) return false;
    content.resize(static_cast<std::size_t>(file.Size()));
    if (!content.empty()) file.ReadAt(0, reinterpret_cast<std::uint8_t*>(content.data()), content.size());
    return true;
  } catch (const SetupError&) {
    return false;
  }
}
