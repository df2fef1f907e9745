#include "settings/LogText.h"

#include "text/GbkText.h"

namespace {

bool IsFilePath(std::string_view text) {
  const bool drive = text.size() >= 3 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
                     text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  return drive || text.rfind("\\\\", 0) == 0;
}

// The first one-byte character of `text` that is one of `characters`, or npos. "@" (0x40) and
// "\" (0x5C) can be the second byte of a GBK character (a host may be written in Chinese): only
// whole characters count.
std::size_t FindFirstOf(std::string_view text, std::string_view characters) {
  for (std::size_t pos = 0; pos < text.size(); pos += gbk::CharLength(text, pos)) {
    if (gbk::CharLength(text, pos) == 1 && characters.find(text[pos]) != std::string_view::npos) return pos;
  }
  return gbk::npos;
}

std::size_t FindLast(std::string_view text, char character) {
  std::size_t found = gbk::npos;
  for (std::size_t pos = 0; pos < text.size(); pos += gbk::CharLength(text, pos)) {
    if (gbk::CharLength(text, pos) == 1 && text[pos] == character) found = pos;
  }
  return found;
}

}  // namespace

std::string AddressForLog(std::string_view address) {
  if (IsFilePath(address)) return std::string(address);
  std::string_view rest = address;
  const std::size_t scheme = gbk::Find(rest, "://");
  if (scheme != gbk::npos) {
    rest.remove_prefix(scheme + 3);
  } else if (const std::size_t colon = FindFirstOf(rest, ":"); colon != gbk::npos && FindFirstOf(rest, "/?#@") > colon) {
    rest.remove_prefix(colon + 1);  // "mailto:name@host": the scheme goes, then the name
  }
  rest = rest.substr(0, FindFirstOf(rest, "/?#\\"));
  if (const std::size_t at = FindLast(rest, '@'); at != gbk::npos) rest.remove_prefix(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    // An IPv6 literal keeps its colons: "[::1]:8080".
    const std::size_t close = rest.find(']');
    return std::string(close == std::string_view::npos ? rest : rest.substr(0, close + 1));
  }
  return std::string(rest.substr(0, FindFirstOf(rest, ":")));
}
