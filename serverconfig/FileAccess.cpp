#include "serverconfig/FileAccess.h"

#include "win32/Handles.h"

#include <algorithm>

namespace serverconfig {
namespace {

constexpr DWORD kChunk = 64 * 1024;

bool Exists(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  // Any other answer (access denied, sharing violation) means something is there.
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace

FileContent ReadWholeFile(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {Exists(path) ? ReadStatus::Unreadable : ReadStatus::Missing, {}};

  std::string content;
  for (;;) {
    const std::size_t used = content.size();
    content.resize(used + kChunk);
    DWORD got = 0;
    if (!ReadFile(file.Get(), content.data() + used, kChunk, &got, nullptr)) {
      return {ReadStatus::Unreadable, {}};
    }
    content.resize(used + got);
    if (got == 0) break;
  }
  return {ReadStatus::Read, std::move(content)};
}

unsigned long WriteWholeFile(const std::wstring& path, std::string_view content) {
  UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, kChunk));
    DWORD written = 0;
    if (!WriteFile(file.Get(), content.data() + done, piece, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return CloseHandle(file.Release()) ? ERROR_SUCCESS : GetLastError();
}

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace serverconfig
