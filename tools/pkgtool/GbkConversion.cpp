#include "GbkConversion.h"

#include <cstdio>

#include "PlatformText.h"

namespace pkgtool {

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string HexByte(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", c);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Length of an escape \x{HH} at `pos`, or 0.
std::size_t EscapeAt(const std::string& text, std::size_t pos) {
  if (text.compare(pos, 3, "\\x{") != 0 || pos + 6 > text.size() || text[pos + 5] != '}') return 0;
  return HexValue(text[pos + 3]) >= 0 && HexValue(text[pos + 4]) >= 0 ? 6 : 0;
}

// The code point of the UTF-8 character at `pos`, for error messages.
std::string DescribeCharacter(const std::string& utf8, std::size_t pos) {
  unsigned char c = static_cast<unsigned char>(utf8[pos]);
  std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  std::string character = utf8.substr(pos, length);
  unsigned long code = length == 1 ? c : c & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < character.size(); ++i) code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  char text[32];
  std::snprintf(text, sizeof text, "U+%04lX", code);
  return "\"" + character + "\" (" + text + ")";
}

}  // namespace

std::string Utf8ToGbk(const std::string& utf8) {
  std::string gbk;
  std::size_t start = 0;
  auto flush = [&](std::size_t end) {
    const std::string piece = utf8.substr(start, end - start);
    std::size_t failedAt = 0;
    if (!ConvertText(Charset::Utf8, Charset::Gbk, piece, gbk, failedAt)) {
      throw TextError("the character " + DescribeCharacter(piece, failedAt) + " has no GBK form");
    }
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (std::size_t length = EscapeAt(utf8, pos)) {
      flush(pos);
      gbk += static_cast<char>(HexValue(utf8[pos + 3]) * 16 + HexValue(utf8[pos + 4]));
      pos += length;
      start = pos;
    } else {
      ++pos;
    }
  }
  flush(utf8.size());
  return gbk;
}

std::string GbkToUtf8(const std::string& gbk) {
  std::string utf8;
  for (std::size_t pos = 0; pos < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[pos]);
    if (c < 0x80) {
      utf8 += EscapeAt(gbk, pos) != 0 ? std::string("\\x{5C}") : std::string(1, gbk[pos]);
      ++pos;
      continue;
    }
    std::size_t failedAt = 0;
    if (IsLeadByte(c) && pos + 1 < gbk.size() && ConvertText(Charset::Gbk, Charset::Utf8, gbk.substr(pos, 2), utf8, failedAt)) {
      pos += 2;
      continue;
    }
    utf8 += "\\x{" + HexByte(c) + "}";
    ++pos;
  }
  return utf8;
}

std::string GbkFileNamePart(const std::string& gbkPath) {
  std::size_t nameStart = 0;
  for (std::size_t pos = 0; pos < gbkPath.size();) {
    const unsigned char c = static_cast<unsigned char>(gbkPath[pos]);
    if (IsLeadByte(c) && pos + 1 < gbkPath.size()) {
      pos += 2;
      continue;
    }
    ++pos;
    if (c == '\\' || c == '/') nameStart = pos;
  }
  return gbkPath.substr(nameStart);
}

}  // namespace pkgtool
