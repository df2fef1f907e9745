/*
 * Asks Windows for the text of an error code, trims its end and converts it to GBK, with a
 * numbered fallback for codes that have no text.
 */
#include "win32/ErrorText.h"

#include "win32/GbkWide.h"
#include "win32/Handles.h"

namespace win32 {

std::string WindowsMessage(DWORD error) {
  LocalMemory<LPWSTR> buffer;
  // IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<LPWSTR>(buffer.Receive()), 0, nullptr);
  std::wstring text = length != 0 && buffer.Get() != nullptr ? std::wstring(buffer.Get(), length) : std::wstring();
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return wintext::ToGbk(text);
}

std::string SystemErrorText(DWORD error) {
  std::string text = WindowsMessage(error);
  return text.empty() ? "错误 " + std::to_string(error) : text;
}

}  // namespace win32
