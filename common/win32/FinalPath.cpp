/*
 * Asks Windows for other spellings of a path: the one an open handle leads to, and the long, short
 * and absolute forms of a path text. Each conversion sizes its buffer from the length Windows
 * reports and returns an empty string on failure. A reported length equal to or above the buffer's
 * size means that the text did not fit.
 */
#include "win32/FinalPath.h"

namespace win32 {
namespace {

using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// Looked up, so that the programs still start on Windows XP.
FinalPathFunction FinalPathFunctionOfWindows() {
  static const auto function = reinterpret_cast<FinalPathFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  return function;
}

}  // namespace

bool FinalPathAvailable() { return FinalPathFunctionOfWindows() != nullptr; }

std::wstring FinalPathOf(HANDLE item) {
  const FinalPathFunction finalPath = FinalPathFunctionOfWindows();
  if (finalPath == nullptr) return std::wstring();
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = finalPath(item, buffer.data(), static_cast<DWORD>(buffer.size()),
                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::wstring();
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    // The extra character leaves room for the closing zero. The loop then asks again, as the path
    // may have changed meanwhile.
    buffer.resize(length + 1);
  }
  // Tested before the shorter prefix, which would match too and leave "UNC\server\share". Here
  // eight characters go and two backslashes come back.
  if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + buffer.substr(8);
  if (buffer.rfind(L"\\\\?\\", 0) == 0) return buffer.substr(4);
  return buffer;
}

namespace {

// GetLongPathNameW or GetShortPathNameW, with a buffer as long as the answer needs.
std::wstring ConvertedPath(DWORD(WINAPI* convert)(LPCWSTR, LPWSTR, DWORD), const std::wstring& path) {
  std::wstring converted(MAX_PATH, L'\0');
  DWORD length = convert(path.c_str(), converted.data(), static_cast<DWORD>(converted.size()));
  if (length >= converted.size()) {
    converted.resize(length);
    length = convert(path.c_str(), converted.data(), static_cast<DWORD>(converted.size()));
  }
  // A second answer that still does not fit counts as failure; there is no further retry.
  if (length == 0 || length >= converted.size()) return std::wstring();
  converted.resize(length);
  return converted;
}

}  // namespace

std::wstring LongPathOf(const std::wstring& path) { return ConvertedPath(GetLongPathNameW, path); }

std::wstring ShortPathOf(const std::wstring& path) { return ConvertedPath(GetShortPathNameW, path); }

std::wstring FullPathOf(const std::wstring& path) {
  // Without a buffer the call returns the size including the closing zero, so a successful second
  // call reports less than length.
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return std::wstring();
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return std::wstring();
  full.resize(written);
  return full;
}

}  // namespace win32
