#pragma once
// Registry scripts in the two formats the registry editor reads, and the conversion of the ANSI
// one to the Unicode one.
//
// An ANSI script opens with the line "REGEDIT4" and its text is GBK. The registry editor reads
// it in the system's ANSI code page, so on a Windows whose code page is not 936 every Chinese key
// and value name would arrive garbled. The Unicode script (UTF-16 LE with a byte-order mark,
// opening with "Windows Registry Editor Version 5.00") is read the same on every Windows.
//
// The editor also decodes the data of hex(2) (expandable string) and hex(7) (multi-string)
// values by the script's format: ANSI bytes in an ANSI script, UTF-16 LE in a Unicode one. The
// conversion re-encodes those byte lists, so the registry receives the same text either way.
// GBK itself is converted by the caller (code page 936 on Windows), handed in as a function.

#include <functional>
#include <string>
#include <string_view>

namespace regscript {

// The header line of each format, without line end.
constexpr std::string_view kAnsiHeader = "REGEDIT4";
constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";

// Whether the bytes start with the UTF-16 LE byte-order mark (FF FE): a Unicode script.
bool IsUnicodeScript(std::string_view bytes);

// Whether the bytes are an ANSI script: "REGEDIT4" (ASCII case ignored) as the whole first line.
bool IsAnsiScript(std::string_view bytes);

// Converts GBK bytes to UTF-16 code units.
using TGbkToUtf16 = std::function<std::u16string(std::string_view gbk)>;

// The Unicode script with the same content as the ANSI script `bytes`: byte-order mark, the
// Unicode header in place of "REGEDIT4", every other character and line end as it stands, and
// the byte lists of hex(2) and hex(7) values re-encoded from GBK to UTF-16 LE. Returns the file's
// bytes (UTF-16 LE). Expects IsAnsiScript(bytes).
std::string ToUnicodeScript(std::string_view bytes, const TGbkToUtf16& gbkToUtf16);

}  // namespace regscript
