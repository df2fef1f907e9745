// Registry scripts: which format a script is in, and the conversion of an ANSI (GBK) script to
// the Unicode format with the same content.

#include "settings/RegistryScript.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PlatformText.h"

namespace {

// Code page 936 through the platform's converter, then UTF-8 to UTF-16 (test text only, so no
// checks for malformed UTF-8).
std::u16string GbkToUtf16(std::string_view gbk) {
  std::string utf8;
  std::size_t failedAt = 0;
  EXPECT_TRUE(pkgtool::ConvertText(pkgtool::Charset::Gbk, pkgtool::Charset::Utf8, std::string(gbk), utf8, failedAt))
      << "not GBK at byte " << failedAt;
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

// The bytes of a Unicode script file: byte-order mark and UTF-16 LE.
std::string UnicodeFile(std::u16string_view text) {
  std::string out("\xFF\xFE", 2);
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

struct FormatCase {
  const char* name;
  std::string bytes;
  bool ansi;
  bool unicode;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ScriptFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ScriptFormat, IsToldByTheFirstLineOrTheByteOrderMark) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(regscript::IsAnsiScript(c.bytes), c.ansi);
  EXPECT_EQ(regscript::IsUnicodeScript(c.bytes), c.unicode);
}

INSTANTIATE_TEST_SUITE_P(
    RegistryScript, ScriptFormat,
    testing::Values(FormatCase{"empty", "", false, false},
                    FormatCase{"ansi_crlf", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n", true, false},
                    FormatCase{"ansi_lf", "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n", true, false},
                    FormatCase{"ansi_header_only", "REGEDIT4", true, false},
                    FormatCase{"ansi_header_case_ignored", "regedit4\r\n", true, false},
                    FormatCase{"longer_first_line", "REGEDIT40\r\n", false, false},
                    FormatCase{"unicode", UnicodeFile(u"Windows Registry Editor Version 5.00\r\n"), false, true},
                    FormatCase{"unicode_header_in_ansi_bytes", "Windows Registry Editor Version 5.00\r\n", false,
                               false}),
    [](const testing::TestParamInfo<FormatCase>& test) { return test.param.name; });

struct ConversionCase {
  const char* name;
  std::string ansi;
  std::u16string unicode;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheUnicodeScriptWithTheSameContent) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(regscript::ToUnicodeScript(c.ansi, GbkToUtf16), UnicodeFile(c.unicode));
}

// The source is compiled with GBK as its execution character set: "..." literals are GBK bytes,
// u"..." literals UTF-16. "運" has 0x5C (the backslash) as its second GBK byte.
INSTANTIATE_TEST_SUITE_P(
    RegistryScript, Conversion,
    testing::Values(
        ConversionCase{"header_only", "REGEDIT4", u"Windows Registry Editor Version 5.00"},
        ConversionCase{"chinese_key_and_value_names_crlf",
                       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\示例\\運行]\r\n\"名称\"=\"值 \\\"引号\\\"\"\r\n"
                       "@=\"默认\"\r\n\"数字\"=dword:0000002a\r\n",
                       u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\示例\\運行]\r\n"
                       u"\"名称\"=\"值 \\\"引号\\\"\"\r\n@=\"默认\"\r\n\"数字\"=dword:0000002a\r\n"},
        ConversionCase{"line_ends_lf_kept", "REGEDIT4\n\n[HKEY_CURRENT_USER\\键]\n\"名\"=\"值\"\n",
                       u"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\键]\n\"名\"=\"值\"\n"},
        ConversionCase{"binary_and_plain_hex_bytes_unchanged",
                       "REGEDIT4\r\n[HKEY_CURRENT_USER\\a]\r\n\"b\"=hex:d6,d0\r\n\"c\"=hex(3):d6,d0\r\n",
                       u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\a]\r\n\"b\"=hex:d6,d0\r\n"
                       u"\"c\"=hex(3):d6,d0\r\n"},
        // "%中%" in GBK is 25,d6,d0,25; as UTF-16 LE 25,00,2d,4e,25,00.
        ConversionCase{"expandable_string_bytes_reencoded",
                       "REGEDIT4\r\n[HKEY_CURRENT_USER\\a]\r\n\"路径\"=hex(2):25,d6,d0,25,00\r\n\"x\"=\"y\"\r\n",
                       u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\a]\r\n"
                       u"\"路径\"=hex(2):25,00,2d,4e,25,00,00,00\r\n\"x\"=\"y\"\r\n"},
        // A multi-string continued over lines with trailing backslashes becomes one line.
        ConversionCase{"multi_string_over_continued_lines",
                       "REGEDIT4\r\n[HKEY_CURRENT_USER\\a]\r\n@ = HEX(7):41,00,\\\r\n  d6,d0,00,\\\r\n  00\r\n\"z\"=\"\"\r\n",
                       u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\a]\r\n"
                       u"@ = HEX(7):41,00,00,00,2d,4e,00,00,00,00\r\n\"z\"=\"\"\r\n"},
        // A name holding an escaped quote and "=hex(2):" is a name, not a value.
        ConversionCase{"hex_marker_inside_a_name_is_text",
                       "REGEDIT4\r\n\"a\\\"=hex(2):d6\"=\"v\"\r\n",
                       u"Windows Registry Editor Version 5.00\r\n\"a\\\"=hex(2):d6\"=\"v\"\r\n"},
        ConversionCase{"unreadable_byte_list_left_as_written", "REGEDIT4\r\n\"a\"=hex(2):4x,00\r\n",
                       u"Windows Registry Editor Version 5.00\r\n\"a\"=hex(2):4x,00\r\n"}),
    [](const testing::TestParamInfo<ConversionCase>& test) { return test.param.name; });

}  // namespace
