#pragma once
// The text of an agreement or readme file, for showing it as plain text: which encoding the bytes
// are in, their conversion to UTF-8, and the visible text of an HTML page.
//
// Files carried by a package are GBK unless they say otherwise: a byte-order mark (UTF-8,
// UTF-16 in either byte order) or, for an HTML page, a declared charset utf-8. The system's own
// code page never decides. GBK itself is converted by the caller (code page 936 on Windows),
// handed in as a function, so that these routines stay free of the operating system.

#include <functional>
#include <string>
#include <string_view>

namespace doctext {

// How a file is shown, by its name's extension (ASCII case ignored).
enum class TDocumentKind {
  RichText,   // ".rtf"
  Html,       // ".htm", ".html"
  PlainText,  // ".txt" and every other name
};
TDocumentKind DocumentKindOf(std::string_view fileName);
// Whether the extension is ".txt" (ASCII case ignored).
bool IsTextFileName(std::string_view fileName);

enum class TTextEncoding { Gbk, Utf8, Utf16LE, Utf16BE };

struct TDetectedText {
  TTextEncoding Encoding;
  std::string_view Body;  // the bytes after the byte-order mark
};

// A byte-order mark decides; without one an HTML text (`html`) that declares "charset=utf-8" in
// its first 4096 bytes is UTF-8; everything else is GBK.
TDetectedText DetectEncoding(std::string_view bytes, bool html);

// UTF-16 code units (little- or big-endian) as UTF-8. An odd last byte is dropped; a surrogate
// without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Converts GBK bytes to UTF-8.
using TGbkToUtf8 = std::function<std::string(std::string_view gbk)>;

// The file's text as UTF-8, without byte-order mark. UTF-8 bytes are passed on as they are.
std::string DecodeToUtf8(std::string_view bytes, bool html, const TGbkToUtf8& gbkToUtf8);

// What a reader sees of an HTML page, as plain text (UTF-8 in, UTF-8 out; the markup must be
// ASCII-compatible, which UTF-8 and GBK both are). Tags, comments, declarations and the
// contents of script, style and title elements are dropped; runs of white space become one blank
// except inside <pre>; a line ends at <br> and at the end of a paragraph, division, list item,
// table row or heading (and before such a block starts). The entities amp, lt, gt, quot, apos, nbsp and a few typographic ones
// and every numeric one are decoded; an unknown entity stays as written. A tag left open at the
// end of the text is dropped with the rest.
std::string HtmlToText(std::string_view html);

}  // namespace doctext
