#include "text/GbkText.h"

namespace gbk {
namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `needle` matches `text` at `pos`, a character boundary of `text`. Both are walked
// character by character and each character must have the same length in both, so a match never
// ends inside a two-byte character of `text`; inside a two-byte character both bytes are exact.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view needle, bool foldCase) {
  if (pos > text.size() || text.size() - pos < needle.size()) return false;
  for (std::size_t i = 0; i < needle.size();) {
    std::size_t len = CharLength(needle, i);
    if (CharLength(text, pos + i) != len) return false;
    if (len == 2) {
      if (text[pos + i] != needle[i] || text[pos + i + 1] != needle[i + 1]) return false;
    } else if (foldCase ? FoldAscii(text[pos + i]) != FoldAscii(needle[i]) : text[pos + i] != needle[i]) {
      return false;
    }
    i += len;
  }
  return true;
}

std::size_t FindImpl(std::string_view text, std::string_view needle, std::size_t from, bool foldCase) {
  if (from > text.size()) return npos;
  if (needle.empty()) return from;
  for (std::size_t pos = from; pos < text.size(); pos += CharLength(text, pos)) {
    if (MatchesAt(text, pos, needle, foldCase)) return pos;
  }
  return npos;
}

std::string FoldCopy(std::string_view text, bool upper) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    std::size_t len = CharLength(out, i);
    if (len == 1) {
      char c = out[i];
      if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
    }
    i += len;
  }
  return out;
}

}  // namespace

std::size_t Find(std::string_view text, std::string_view needle, std::size_t from) {
  return FindImpl(text, needle, from, false);
}

std::size_t FindIgnoreAsciiCase(std::string_view text, std::string_view needle, std::size_t from) {
  return FindImpl(text, needle, from, true);
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && MatchesAt(a, 0, b, true);
}

std::string ToAsciiUpper(std::string_view text) { return FoldCopy(text, true); }
std::string ToAsciiLower(std::string_view text) { return FoldCopy(text, false); }

}  // namespace gbk
