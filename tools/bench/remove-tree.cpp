// remove-tree: the floor of the uninstall benchmark. Removes a folder tree with DeleteFileW and
// RemoveDirectoryW, one item after another, as plainly as Windows allows: no log, no checks.
//
//   remove-tree.exe FOLDER     exit 0 when the folder and everything in it are gone, else 1
//
// Not part of any shipped build: scripts/bench compiles it for each Windows build.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

unsigned long failures = 0;

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else if (!DeleteFileW(path.c_str())) {
        std::fwprintf(stderr, L"cannot delete %ls (error %lu)\n", path.c_str(), GetLastError());
        ++failures;
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  if (!RemoveDirectoryW(folder.c_str())) {
    std::fwprintf(stderr, L"cannot remove %ls (error %lu)\n", folder.c_str(), GetLastError());
    ++failures;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: remove-tree FOLDER\n");
    return 2;
  }
  RemoveTree(argv[1]);
  return failures == 0 ? 0 : 1;
}
