// The walk the bench's tree programs share (copy-tree, file-floor): every folder of a source tree
// made again below a destination, and every file handed to the program's own way of putting it
// there. Header only: scripts/bench compiles each program from its one source file.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

struct Counts {
  unsigned long files = 0;
  unsigned long folders = 0;
  unsigned long failures = 0;
};

// Says on stderr what could not be done to `path` (with the last Windows error) and counts it.
inline bool Fail(const wchar_t* what, const std::wstring& path, Counts& counts) {
  std::fwprintf(stderr, L"cannot %ls %ls (error %lu)\n", what, path.c_str(), GetLastError());
  ++counts.failures;
  return false;
}

// FindFirstFileW handles closed by their owner.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Makes the folder `to` and walks `from` into it: folders are made and counted here, each file goes
// to `putFile(source, toFolder, entry)`, which counts it or its failure.
template <class PutFile>
void WalkTree(const std::wstring& from, const std::wstring& to, Counts& counts, const PutFile& putFile) {
  if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    Fail(L"create", to, counts);
    return;
  }
  ++counts.folders;
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileW((from + L"\\*").c_str(), &entry));
  if (!find.Valid()) {
    Fail(L"list", from, counts);
    return;
  }
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      WalkTree(from + L"\\" + name, to + L"\\" + name, counts, putFile);
    } else {
      putFile(from + L"\\" + name, to, entry);
    }
  } while (FindNextFileW(find.Get(), &entry));
}

// The line both programs end with.
inline int Report(const Counts& counts) {
  std::printf("%lu files, %lu folders, %lu failures\n", counts.files, counts.folders, counts.failures);
  return counts.failures == 0 ? 0 : 1;
}
