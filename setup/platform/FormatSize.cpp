#include "platform/FormatSize.h"

#include <windows.h>

#include "settings/SizeText.h"
#include "win32/GbkWide.h"

std::string FormatSize(std::int64_t bytes) {
  wchar_t separator[8] = L".";
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) == 0) separator[0] = L'.', separator[1] = 0;
  return FormatSizeText(bytes, wintext::ToGbk(separator));
}
