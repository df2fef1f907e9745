#include "PathPattern.h"

namespace pkgtool {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the UTF-8 character starting at `text[pos]` (1 for a stray byte).
std::size_t CharacterLength(const std::string& text, std::size_t pos) {
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  std::size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return pos + length <= text.size() ? length : 1;
}

bool Match(const std::string& pattern, std::size_t p, const std::string& text, std::size_t t) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      const bool crossesFolders = p + 1 < pattern.size() && pattern[p + 1] == '*';
      const std::size_t rest = p + (crossesFolders ? 2 : 1);
      for (std::size_t end = t;; ++end) {
        if (Match(pattern, rest, text, end)) return true;
        if (end >= text.size() || (!crossesFolders && text[end] == '/')) return false;
      }
    }
    if (t >= text.size()) return false;
    if (pattern[p] == '?') {
      if (text[t] == '/') return false;
      t += CharacterLength(text, t);
      ++p;
      continue;
    }
    if (FoldAscii(pattern[p]) != FoldAscii(text[t])) return false;
    ++p;
    ++t;
  }
  return t == text.size();
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& relativePath) {
  if (pattern.find('/') != std::string::npos) return Match(pattern, 0, relativePath, 0);
  const std::size_t slash = relativePath.rfind('/');
  return Match(pattern, 0, slash == std::string::npos ? relativePath : relativePath.substr(slash + 1), 0);
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& relativePath) {
  for (const std::string& pattern : patterns) {
    if (MatchesPattern(pattern, relativePath)) return true;
  }
  return false;
}

}  // namespace pkgtool
