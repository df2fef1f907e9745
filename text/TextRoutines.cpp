/*
 * Takes apart and rebuilds GBK paths and texts, returning new strings and leaving the arguments as
 * they were. Searches go through gbk::FindIgnoreAsciiCase; questions about the end of a text are
 * answered by walking from its start with gbk::CharLength, because a last byte alone does not show
 * whether it is half of a character.
 */
#include "text/TextRoutines.h"

#include "text/GbkText.h"

TStringList SplitText(std::string_view text, std::string_view separator) {
  TStringList pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    // An empty separator counts as not found, giving the whole text as one piece; a match of
    // length zero would never move `start` on.
    std::size_t found = separator.empty() ? gbk::npos : gbk::FindIgnoreAsciiCase(text, separator, start);
    std::size_t end = found == gbk::npos ? text.size() : found;
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = found == gbk::npos ? text.size() : found + separator.size();
  }
  return pieces;
}

// Empty items are kept, so "a", "" and "b" give two backslashes in a row, which SplitText would
// not turn back into three items.
std::string JoinPathList(const TStringList& items) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += '\\';
    joined += items[i];
  }
  return joined;
}

bool EndsWithBackslash(std::string_view text) {
  std::size_t last = gbk::npos;
  for (std::size_t pos = 0; pos < text.size(); pos += gbk::CharLength(text, pos)) last = pos;
  // `last` is where the final character starts: after the bytes 0x95 0x5C the difference is 2, so
  // that 0x5C is no backslash.
  return last != gbk::npos && text.size() - last == 1 && text[last] == '\\';
}

std::string JoinPath(std::string_view base, std::string_view sub) {
  std::string joined(base);
  if (EndsWithBackslash(joined)) joined.pop_back();
  if (!sub.empty()) {
    if (sub.front() != '\\') joined += '\\';
    joined += sub;
  }
  return joined;
}

std::string TextAfter(std::string_view text, std::string_view separator) {
  std::size_t found = gbk::FindIgnoreAsciiCase(text, separator);
  if (found == gbk::npos || separator.empty()) return std::string(text);
  return std::string(text.substr(found + separator.size()));
}

std::string ReplaceText(std::string_view text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return std::string(text);
  std::string result;
  std::size_t start = 0;
  for (;;) {
    std::size_t found = gbk::FindIgnoreAsciiCase(text, pattern, start);
    if (found == gbk::npos) break;
    result.append(text.substr(start, found - start));
    result.append(replacement);
    // Continues behind the match in the source text: "aaa" with "aa" replaced by "b" gives "ba".
    start = found + pattern.size();
  }
  result.append(text.substr(start));
  return result;
}

namespace {

// Position just after the last real "\", "/" or ":", 0 when there is none. Windows takes "/" for
// "\" in a path, so a name part split only at "\" could still hold "../" and climb out of its folder.
std::size_t AfterLastSeparator(std::string_view path) {
  std::size_t after = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += gbk::CharLength(path, pos)) {
    if (gbk::CharLength(path, pos) == 1 && (path[pos] == '\\' || path[pos] == '/' || path[pos] == ':')) {
      // The separator stays with the folder part: "C:a.txt" gives 2, hence "C:" and "a.txt".
      after = pos + 1;
    }
  }
  return after;
}

}  // namespace

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, AfterLastSeparator(path)));
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(AfterLastSeparator(path)));
}
