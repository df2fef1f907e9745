/*
 * Converts between GBK and UTF-16 in two passes: the first call measures, the second fills a
 * string of exactly that length. The input length is passed explicitly, so the texts need no
 * closing zero and none is counted.
 */
#include "win32/GbkWide.h"

#include <windows.h>

namespace wintext {

std::wstring ToWide(std::string_view gbk) {
  if (gbk.empty()) return {};
  int length = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), length);
  return wide;
}

std::string ToGbk(std::wstring_view wide) {
  if (wide.empty()) return {};
  int length = WideCharToMultiByte(kGbkCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                   nullptr, nullptr);
  if (length <= 0) return {};
  std::string gbk(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), length, nullptr,
                      nullptr);
  return gbk;
}

bool ToGbkExact(std::wstring_view wide, std::string& gbk) {
  // Windows answers 0 for empty input just as for a failure, so empty text, which converts
  // exactly, is settled first.
  if (wide.empty()) {
    gbk.clear();
    return true;
  }
  BOOL usedDefault = FALSE;
  const int size = static_cast<int>(wide.size());
  // With look-alikes forbidden, a character that has no GBK form sets usedDefault already in the
  // measuring pass.
  int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr,
                                   &usedDefault);
  if (length <= 0 || usedDefault) return false;
  std::string converted(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, converted.data(), length, nullptr,
                      &usedDefault);
  if (usedDefault) return false;
  gbk = std::move(converted);
  return true;
}

}  // namespace wintext
