#pragma once
// Whole-file reading and writing through the wide Windows API, for aa.dll.

#include <string>
#include <string_view>

namespace serverconfig {

enum class ReadStatus {
  Read,        // content holds every byte of the file
  Missing,     // neither the file nor, perhaps, its folder exists
  Unreadable,  // something is there but could not be opened or read (locked, denied, a folder)
};

struct FileContent {
  ReadStatus status;
  std::string content;
};

// Reads the whole file. Throws only std::bad_alloc.
FileContent ReadWholeFile(const std::wstring& path);

// Creates the file, or empties it when it exists, and writes content. Returns ERROR_SUCCESS, or
// the Windows error when the file cannot be created or not every byte was written (it may then
// hold part of content).
unsigned long WriteWholeFile(const std::wstring& path, std::string_view content);

// The folder this program was started from, with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace serverconfig
