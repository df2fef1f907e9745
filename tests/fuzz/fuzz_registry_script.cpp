// Registry scripts come with packages from anywhere, and setup converts an ANSI one (REGEDIT4,
// GBK) to the Unicode format before the registry editor reads it. The format checks and the
// conversion must take any bytes, and what they give must hold:
//   - no script is taken for both formats (a Unicode one is imported as it stands);
//   - a converted script is UTF-16 LE: byte-order mark, the Unicode header in place of the first
//     line, and what is read back is again Unicode and not ANSI (never converted twice);
//   - a script without hex(2)/hex(7) values keeps every other character as the GBK conversion
//     gives it.
// A crash, a leak or any exception is a finding too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/GbkText.h"
#include "settings/RegistryScript.h"

namespace {

// Stands in for code page 936 (which the fuzzer does not have): ASCII stays itself, as it does in
// code page 936; a two-byte character becomes one code unit outside ASCII (so its second byte is
// never read as a backslash, a quote or a letter); a byte that starts nothing becomes U+FFFD.
std::u16string GbkToUtf16(std::string_view gbk) {
  std::u16string out;
  for (std::size_t pos = 0; pos < gbk.size();) {
    const std::size_t length = gbk::CharLength(gbk, pos);
    const unsigned char lead = static_cast<unsigned char>(gbk[pos]);
    if (length == 2) {
      const unsigned char trail = static_cast<unsigned char>(gbk[pos + 1]);
      out += static_cast<char16_t>(0x3000 + ((lead - 0x81) << 8 | trail) % 0xD000);
    } else {
      out += lead < 0x80 ? static_cast<char16_t>(lead) : u'\xFFFD';
    }
    pos += length;
  }
  return out;
}

std::string LittleEndianBytes(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

bool HoldsStringListValue(std::string_view bytes) {
  return gbk::FindIgnoreAsciiCase(bytes, "hex(2)") != gbk::npos || gbk::FindIgnoreAsciiCase(bytes, "hex(7)") != gbk::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const bool ansi = regscript::IsAnsiScript(script);
  if (ansi && regscript::IsUnicodeScript(script)) std::abort();
  if (!ansi) return 0;

  const std::string converted = regscript::ToUnicodeScript(script, GbkToUtf16);
  const std::string head = "\xFF\xFE" + LittleEndianBytes(u"Windows Registry Editor Version 5.00");
  if (converted.size() % 2 != 0 || converted.compare(0, head.size(), head) != 0) std::abort();
  if (!regscript::IsUnicodeScript(converted) || regscript::IsAnsiScript(converted)) std::abort();

  if (!HoldsStringListValue(script)) {
    const std::size_t firstLineEnd = script.find_first_of("\r\n");
    const std::string_view body = firstLineEnd == std::string_view::npos ? std::string_view() : script.substr(firstLineEnd);
    if (converted.compare(head.size(), std::string::npos, LittleEndianBytes(GbkToUtf16(body))) != 0) std::abort();
  }
  return 0;
}
