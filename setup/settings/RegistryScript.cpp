#include "settings/RegistryScript.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace regscript {
namespace {

using Text = std::u16string;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool MatchesIgnoringCase(const Text& text, std::size_t at, std::u16string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (FoldAscii(text[at + i]) != FoldAscii(word[i])) return false;
  }
  return true;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void SkipBlanks(const Text& text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

// Steps over the value name at `at` ("..." with \" and \\ escapes, or @); false when there is none.
bool SkipValueName(const Text& text, std::size_t& at) {
  if (at < text.size() && text[at] == u'@') {
    ++at;
    return true;
  }
  if (at >= text.size() || text[at] != u'"') return false;
  for (++at; at < text.size() && !IsLineEnd(text[at]); ++at) {
    if (text[at] == u'\\') {
      ++at;
      if (at >= text.size() || IsLineEnd(text[at])) return false;
    } else if (text[at] == u'"') {
      ++at;
      return true;
    }
  }
  return false;
}

// Reads the byte list of a hex value starting at `at`: pairs of hex digits separated by commas,
// continued on the next line after a trailing backslash. On success `at` is the end of the list's
// last line (its line end not included).
bool ReadByteList(const Text& text, std::size_t& at, std::vector<std::uint8_t>& bytes) {
  std::size_t pos = at;
  for (;;) {
    SkipBlanks(text, pos);
    if (pos >= text.size() || IsLineEnd(text[pos])) break;
    if (text[pos] == u'\\') {
      // A continuation: only blanks may follow it on this line.
      ++pos;
      SkipBlanks(text, pos);
      if (pos < text.size() && text[pos] == u'\r') ++pos;
      if (pos < text.size() && text[pos] == u'\n') ++pos;
      continue;
    }
    if (pos + 1 >= text.size()) return false;
    const int high = HexDigit(text[pos]);
    const int low = HexDigit(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    pos += 2;
    SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == u',') ++pos;
  }
  at = pos;
  return true;
}

void AppendHexByte(Text& out, std::uint8_t byte) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The UTF-16 LE bytes of the GBK text in `bytes`, as a byte list "xx,xx,...".
Text ReencodedByteList(const std::vector<std::uint8_t>& bytes, const TGbkToUtf16& gbkToUtf16) {
  const Text wide =
      gbkToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  Text out;
  for (char16_t unit : wide) {
    if (!out.empty()) out += u',';
    AppendHexByte(out, static_cast<std::uint8_t>(unit & 0xFF));
    out += u',';
    AppendHexByte(out, static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

// Where a line holding a hex(2) or hex(7) value has its byte list: the position after "hex(N):",
// or npos for any other line.
std::size_t StringListStart(const Text& text, std::size_t lineStart) {
  std::size_t at = lineStart;
  SkipBlanks(text, at);
  if (!SkipValueName(text, at)) return Text::npos;
  SkipBlanks(text, at);
  if (at >= text.size() || text[at] != u'=') return Text::npos;
  ++at;
  SkipBlanks(text, at);
  for (std::u16string_view kind : {std::u16string_view(u"hex(2):"), std::u16string_view(u"hex(7):")}) {
    if (MatchesIgnoringCase(text, at, kind)) return at + kind.size();
  }
  return Text::npos;
}

std::size_t FirstLineEnd(std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
  return end;
}

}  // namespace

bool IsUnicodeScript(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
}

bool IsAnsiScript(std::string_view bytes) {
  const std::string_view firstLine = bytes.substr(0, FirstLineEnd(bytes));
  if (firstLine.size() != kAnsiHeader.size()) return false;
  for (std::size_t i = 0; i < firstLine.size(); ++i) {
    if (FoldAscii(static_cast<unsigned char>(firstLine[i])) != FoldAscii(static_cast<unsigned char>(kAnsiHeader[i]))) {
      return false;
    }
  }
  return true;
}

std::string ToUnicodeScript(std::string_view bytes, const TGbkToUtf16& gbkToUtf16) {
  const std::string_view body = bytes.substr(FirstLineEnd(bytes));
  const Text text = gbkToUtf16(body);

  Text converted(kUnicodeHeader.begin(), kUnicodeHeader.end());
  std::size_t copied = 0;
  for (std::size_t lineStart = 0; lineStart < text.size();) {
    const std::size_t listStart = StringListStart(text, lineStart);
    std::size_t next = lineStart;
    std::size_t listEnd = listStart;
    std::vector<std::uint8_t> list;
    // A list that cannot be read is left as written; the editor reports it.
    if (listStart != Text::npos && ReadByteList(text, listEnd, list)) {
      converted.append(text, copied, listStart - copied);
      converted += ReencodedByteList(list, gbkToUtf16);
      copied = next = listEnd;
    }
    while (next < text.size() && !IsLineEnd(text[next])) ++next;
    while (next < text.size() && IsLineEnd(text[next])) ++next;
    lineStart = next;
  }
  converted.append(text, copied, Text::npos);

  std::string out("\xFF\xFE", 2);
  out.reserve(2 + converted.size() * 2);
  for (char16_t unit : converted) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

}  // namespace regscript
