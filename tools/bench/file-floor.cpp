// file-floor: what every installed file costs at least, under Windows or Wine, when it is put in
// place as setup puts it: created under a temporary name beside its destination, written, dated,
// given its name in one step (the destination old or new at every moment) and closed. Nothing is
// read or decoded: the bytes come from memory, so the run is the file system's and (under Wine)
// the Wine server's share of an install, the floor below any installer that keeps that promise.
//
//   file-floor.exe SOURCE DESTINATION    writes, for every file of SOURCE, a file of the same
//                                        name and size at the same place below DESTINATION;
//                                        exit 0 when every one was written, else 1
//
// The files' bytes are not SOURCE's (they are a repeated pattern): the tree has the payload's
// shape, names and sizes, not its content. Not part of any shipped build: scripts/bench compiles
// it for each Windows build, as the copy program.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreeWalk.h"

namespace {

// The bytes every file is written from, in pieces of at most this size (setup writes the chunks
// of a file as they are decoded, of up to 256 KiB).
constexpr DWORD kPiece = 256 * 1024;

// One file as setup installs one: the temporary file made, written, dated, named and closed.
bool PutFile(const std::wstring& folder, const std::wstring& name, ULONGLONG size, const FILETIME& date,
             const std::vector<char>& bytes, Counts& counts) {
  const std::wstring temporary = folder + L"\\ff_" + std::to_wstring(counts.files) + L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(L"create", temporary, counts);
  bool ok = true;
  for (ULONGLONG left = size; ok && left > 0;) {
    const DWORD piece = left < kPiece ? static_cast<DWORD>(left) : kPiece;
    DWORD written = 0;
    ok = WriteFile(file, bytes.data(), piece, &written, nullptr) && written == piece;
    left -= piece;
  }
  if (!ok) Fail(L"write", temporary, counts);
  if (ok && !SetFileTime(file, nullptr, nullptr, &date)) ok = Fail(L"date", temporary, counts);
  const std::wstring target = folder + L"\\" + name;
  if (ok) {
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    target.copy(rename->FileName, target.size());
    if (!SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
      ok = Fail(L"name", target, counts);
    }
  }
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  ++counts.files;
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: file-floor SOURCE DESTINATION\n");
    return 2;
  }
  std::vector<char> bytes(kPiece);
  for (DWORD i = 0; i < kPiece; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  Counts counts;
  WalkTree(argv[1], argv[2], counts, [&](const std::wstring&, const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
    const ULONGLONG size = (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    PutFile(folder, entry.cFileName, size, entry.ftLastWriteTime, bytes, counts);
  });
  return Report(counts);
}
