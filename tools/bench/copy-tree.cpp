// copy-tree: the floor of the install benchmark. Copies a folder tree with CopyFileW, one file
// after another, as plainly as Windows allows: no decoding, no temporary files, no progress.
//
//   copy-tree.exe SOURCE DESTINATION     exit 0 when every file and folder was copied, else 1
//   copy-tree.exe                        exit 0 at once (measures Wine starting and ending)
//
// Not part of any shipped build: scripts/bench compiles it for each Windows build (64-bit and
// 32-bit MinGW compilers), so that each build's installs are held against a copy of its own bitness.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Counts {
  unsigned long files = 0;
  unsigned long folders = 0;
  unsigned long failures = 0;
};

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

void CopyTree(const std::wstring& from, const std::wstring& to, Counts& counts) {
  if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    std::fwprintf(stderr, L"cannot create %ls (error %lu)\n", to.c_str(), GetLastError());
    ++counts.failures;
    return;
  }
  ++counts.folders;
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileW((from + L"\\*").c_str(), &entry));
  if (!find.Valid()) {
    std::fwprintf(stderr, L"cannot list %ls (error %lu)\n", from.c_str(), GetLastError());
    ++counts.failures;
    return;
  }
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring source = from + L"\\" + name;
    const std::wstring target = to + L"\\" + name;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      CopyTree(source, target, counts);
    } else if (CopyFileW(source.c_str(), target.c_str(), FALSE)) {
      ++counts.files;
    } else {
      std::fwprintf(stderr, L"cannot copy %ls (error %lu)\n", source.c_str(), GetLastError());
      ++counts.failures;
    }
  } while (FindNextFileW(find.Get(), &entry));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 1) return 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy-tree SOURCE DESTINATION\n");
    return 2;
  }
  Counts counts;
  CopyTree(argv[1], argv[2], counts);
  std::printf("%lu files, %lu folders, %lu failures\n", counts.files, counts.folders, counts.failures);
  return counts.failures == 0 ? 0 : 1;
}
