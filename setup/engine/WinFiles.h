#pragma once
// Files and folders by GBK path, through the wide Windows API.
//
// Failures that end an operation throw SetupError with a GBK message naming the path and the
// Windows error text; the predicates never throw.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// The Windows message for an error code, in GBK, without the trailing line break.
std::string SystemErrorText(DWORD error);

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
  std::string path_;
  UniqueHandle file_;
  std::uint64_t size_ = 0;
};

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
  // Throws SetupError when no file can be created there.
  static OutputFile CreateTemporary(const std::string& folder);
  OutputFile(OutputFile&&) = default;
  OutputFile& operator=(OutputFile&&) = default;
  void Write(const std::uint8_t* data, std::size_t length);
  void Write(format::ByteView bytes) { Write(bytes.data, bytes.size); }
  HANDLE Handle() const { return file_.Get(); }
  const std::string& Path() const { return path_; }
  void Close() { file_.Reset(); }

 private:
  OutputFile(std::string path, UniqueHandle file) : path_(std::move(path)), file_(std::move(file)) {}

  std::string path_;
  UniqueHandle file_;
};

// Writes `bytes` to a new temporary file beside `path` (as OutputFile::CreateTemporary makes it), then gives it that name in one step, so that
// `path` is always either its old content or the complete new one. Throws SetupError.
void WriteFileReplacing(const std::string& path, format::ByteView bytes);

// Reads a whole (small) text file's bytes; false when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string& content);
