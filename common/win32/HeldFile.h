#pragma once
// A file held open while it is checked and then read, started, loaded or imported: the handle
// shares reading only, so while it is held nobody can write to the file, rename it, replace it or
// delete it, while a program started from it or a library loaded from it (which Windows opens
// for reading and executing, sharing reading) still opens. What is checked through the handle is
// therefore what runs.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32/Handles.h"

namespace win32 {

// Which file an open handle is: the volume's serial number and the file's index on it.
struct TFileIdentity {
  std::uint32_t Volume = 0;
  std::uint64_t Index = 0;
  bool operator==(const TFileIdentity& other) const { return Volume == other.Volume && Index == other.Index; }
};
// Nothing when Windows cannot say.
std::optional<TFileIdentity> FileIdentity(HANDLE file);

class THeldFile {
 public:
  THeldFile() = default;
  // Opens the file `path` (GBK) for reading. A file that another program has open for writing
  // or deleting cannot be held (ERROR_SHARING_VIOLATION); Error() tells why it is not held.
  static THeldFile Open(const std::string& path);
  THeldFile(THeldFile&&) = default;
  THeldFile& operator=(THeldFile&&) = default;

  bool Valid() const { return file_.Valid(); }
  HANDLE Handle() const { return file_.Get(); }
  DWORD Error() const { return error_; }
  // Lets the file go.
  void Release() { file_.Reset(); }

 private:
  UniqueHandle file_;
  DWORD error_ = ERROR_SUCCESS;
};

// What ReadWholeFile found.
struct TWholeFileRead {
  enum class TResult { Read, TooLarge, Failed };
  TResult Result = TResult::Failed;
  std::uint64_t Size = 0;       // the file's size, as Windows gave it
  DWORD Error = ERROR_SUCCESS;  // why it could not be read, when Failed
};

// Reads an open file (a held one: nobody changes it meanwhile) from its start to its end into
// `bytes`, when it has at most `limit` bytes; a larger one is left unread, TooLarge. A file that
// shrank while it was read gives the bytes it had, for the reader of its format to call short.
TWholeFileRead ReadWholeFile(HANDLE file, std::uint64_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace win32
