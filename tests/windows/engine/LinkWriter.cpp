// Writes one shell link with CreateShellLink, for reading back with an independent reader:
//   link_writer FOLDER LINK-FILE-NAME TARGET ARGUMENTS DESCRIPTION ICON-FILE

#include <windows.h>

#include <cstdio>
#include <exception>

#include "engine/ShellLinks.h"
#include "win32/GbkWide.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 7) {
    std::fputs("usage: link_writer FOLDER LINK-FILE-NAME TARGET ARGUMENTS DESCRIPTION ICON-FILE\n", stderr);
    return 2;
  }
  try {
    CreateShellLink(wintext::ToGbk(argv[1]), wintext::ToGbk(argv[2]), wintext::ToGbk(argv[3]), wintext::ToGbk(argv[4]),
                    wintext::ToGbk(argv[5]), wintext::ToGbk(argv[6]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "link_writer: %s\n", error.what());
    return 1;
  }
  return 0;
}
