#pragma once
// Files and folders by GBK path, through the wide Windows API.
//
// Failures that end an operation throw SetupError with a GBK message naming the path and the
// Windows error text; the predicates never throw.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/ErrorText.h"
#include "win32/Handles.h"
#include "format/ByteSource.h"
#include "format/Bytes.h"

bool FileExists(const std::string& path);       // an existing file, not a folder
bool DirectoryExists(const std::string& path);  // an existing folder
// Creates the folder and every missing parent; returns whether it exists afterwards.
bool ForceDirectories(const std::string& path);
bool DeleteFileGbk(const std::string& path);
bool CopyFileGbk(const std::string& from, const std::string& to, bool overwrite);

// A path Windows gave us (the program's own, the temporary folder, a special folder, an
// environment value) as GBK. GBK cannot hold every character ("C:\François"); such a path is taken
// in its short (8.3) form when the volume keeps one that GBK holds, since a path with "?" in place
// of a character names nothing. Throws SetupError naming the path, and why, otherwise.
std::string GbkPathFromWindows(std::wstring_view path);

// The Windows message for an error code (win32/ErrorText.h), used throughout the engine.
using win32::SystemErrorText;

// 64 bits from the system's random source (RtlGenRandom, there since Windows XP). Should it ever
// fail, the clock and the process make a number that is at least not the same for every run.
std::uint64_t RandomNumber();

// A package stream or data volume: a file opened for reading, shared with other readers and
// writers.
class FileSource : public format::ByteSource {
 public:
  // Throws SetupError when the file cannot be opened.
  explicit FileSource(const std::string& path);
  std::uint64_t Size() const override { return size_; }
  void ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;
  const std::string& Path() const { return path_; }

 private:
  // Reads below this size fill a buffer of this size, from which the reads that follow are
  // served while they lie in it.
  static constexpr std::size_t kReadAheadBytes = 64 * 1024;
  void ReadDirect(std::uint64_t offset, std::uint8_t* out, std::size_t length);

  std::string path_;
  UniqueHandle file_;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> readAhead_;
  std::uint64_t readAheadStart_ = 0;
};

// SetFileInformationByHandle of kernel32, looked up at run time: Windows XP lacks it, and the 32-bit
// build must still start there. Null where it is missing.
using FileInformationSetter = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
FileInformationSetter SetFileInformationFunction();
// Puts `replacement` (null: as on Windows XP) in its place and returns the one it replaced, so
// that tests can show what a system or file system without it does.
FileInformationSetter ReplaceSetFileInformationFunction(FileInformationSetter replacement);

// A file being written: created (or truncated) on construction, written in large sequential
// writes, closed with its owner.
class OutputFile {
 public:
  // Throws SetupError when the file cannot be created.
  explicit OutputFile(const std::string& path);
  // A file that did not exist before, in `folder` (which ends with a backslash), named "kv_", a
  // number and ".tmp". Destination folders may be writable by other users, so the name is drawn
  // from the system's random source, and the file is created only when nothing of that name
  // exists, without following a link of that name; a taken name is passed over for another.
  // The file is open for writing, for its attributes and times and for being renamed.
  // When the folder does not exist, `makeFolder` (if given) is called once to create it and the
  // file is tried again; a caller that knows its folders exist so pays for no test of them.
  // `security` (if given) is the file's own security, which it keeps under its final name;
  // without it the file gets that of its folder. `beforeCreating` (if given) is called with each
  // name before a file of that name is tried (the undo record notes it; it may throw, and then no
  // file is made). Throws SetupError when no file can be created.
  static OutputFile CreateTemporary(const std::string& folder, const std::function<void()>& makeFolder = {},
                                    SECURITY_ATTRIBUTES* security = nullptr,
                                    const std::function<void(const std::string&)>& beforeCreating = {});
  OutputFile(OutputFile&&) = default;
  OutputFile& operator=(OutputFile&&) = default;
  void Write(const std::uint8_t* data, std::size_t length);
  void Write(format::ByteView bytes) { Write(bytes.data, bytes.size); }
  HANDLE Handle() const { return file_.Get(); }
  // The file's name: the temporary one until ReplaceFile has given it the destination's.
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return file_.Valid(); }
  void Close() { file_.Reset(); }

  // Gives the finished file the name `destination`, replacing a file of that name in one step, so
  // that the destination always holds either its old content or the complete new one. The rename
  // goes through the open handle, which afterwards stays open on the file under its new name;
  // where the system or the file system refuses that (SetFileInformationByHandle missing, or
  // failing with ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED or ERROR_INVALID_FUNCTION), the
  // handle is closed and the file moved by name (MoveFileExW). Windows refuses to replace a
  // read-only file; such a destination loses its read-only attribute for the replace, and gets it
  // back when the replace fails all the same.
  // Returns ERROR_SUCCESS, or the Windows error of the failed replace: the file then keeps its
  // own name and `destination` what it was.
  DWORD ReplaceFile(const std::string& destination);
  // Sets the last-write time (unless null) and the attributes (FILE_ATTRIBUTE_NORMAL alone clears
  // them all) through the open handle, leaving the other times as they are. False when the file
  // is closed or the system refuses; nothing is then changed.
  bool SetTimeAndAttributes(const FILETIME* lastWrite, DWORD attributes);

 private:
  OutputFile(std::string path, UniqueHandle file) : path_(std::move(path)), file_(std::move(file)) {}
  DWORD RenameThroughHandle(const std::wstring& destination);

  std::string path_;
  UniqueHandle file_;
};

// Writes `bytes` to a new temporary file beside `path` (as OutputFile::CreateTemporary makes it,
// with `security` and `beforeCreating` if given), then gives it that name in one step, so that
// `path` is always either its old content or the complete new one. Throws SetupError.
void WriteFileReplacing(const std::string& path, format::ByteView bytes, SECURITY_ATTRIBUTES* security = nullptr,
                        const std::function<void(const std::string&)>& beforeCreating = {});

// Reads a whole (small) text file's bytes; false when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string& content);
