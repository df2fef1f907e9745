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

#include "TreeWalk.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 1) return 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy-tree SOURCE DESTINATION\n");
    return 2;
  }
  Counts counts;
  WalkTree(argv[1], argv[2], counts, [&counts](const std::wstring& source, const std::wstring& folder,
                                              const WIN32_FIND_DATAW& entry) {
    const std::wstring target = folder + L"\\" + entry.cFileName;
    if (CopyFileW(source.c_str(), target.c_str(), FALSE)) {
      ++counts.files;
    } else {
      Fail(L"copy", source, counts);
    }
  });
  return Report(counts);
}
