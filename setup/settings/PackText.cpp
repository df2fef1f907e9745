#include "settings/PackText.h"

#include <cstddef>

#include "text/GbkText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at `pos`; the number (capped so it cannot overflow), or -1 when none.
int ReadNumber(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || !IsDigit(text[pos])) return -1;
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (value < 100000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

// At most `bytes` bytes of `text`, cut before a Chinese character that would not fit whole.
std::string_view CutWhole(std::string_view text, std::size_t bytes) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t next = pos + gbk::CharLength(text, pos);
    if (next > bytes) break;
    pos = next;
  }
  return text.substr(0, pos);
}

}  // namespace

std::string FormatPackText(std::string_view pattern, const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t next = 0;  // the argument the next plain "%s" takes
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const std::size_t length = gbk::CharLength(pattern, pos);
    if (pattern[pos] != '%') {
      out.append(pattern.substr(pos, length));
      pos += length;
      continue;
    }
    if (pos + 1 < pattern.size() && pattern[pos + 1] == '%') {
      out += '%';
      pos += 2;
      continue;
    }
    // "%" [index ":"] ["-"] [width] ["." precision] ("s" | "S")
    std::size_t scan = pos + 1;
    std::size_t index = next;
    const std::size_t indexStart = scan;
    const int number = ReadNumber(pattern, scan);
    if (number >= 0 && scan < pattern.size() && pattern[scan] == ':') {
      index = static_cast<std::size_t>(number);
      ++scan;
    } else {
      scan = indexStart;
    }
    const bool leftAlign = scan < pattern.size() && pattern[scan] == '-';
    if (leftAlign) ++scan;
    const int width = ReadNumber(pattern, scan);
    int precision = -1;
    if (scan < pattern.size() && pattern[scan] == '.') {
      ++scan;
      precision = ReadNumber(pattern, scan);
      if (precision < 0) precision = 0;
    }
    if (scan >= pattern.size() || (pattern[scan] != 's' && pattern[scan] != 'S')) {
      // Not a string conversion: the "%" stands as written, and so does what follows it.
      out += '%';
      ++pos;
      continue;
    }
    std::string_view value = index < arguments.size() ? std::string_view(arguments[index]) : std::string_view();
    if (precision >= 0) value = CutWhole(value, static_cast<std::size_t>(precision));
    const std::size_t padding = width > 0 && value.size() < static_cast<std::size_t>(width)
                                    ? static_cast<std::size_t>(width) - value.size()
                                    : 0;
    if (!leftAlign) out.append(padding, ' ');
    out.append(value);
    if (leftAlign) out.append(padding, ' ');
    next = index + 1;
    pos = scan + 1;
  }
  return out;
}
