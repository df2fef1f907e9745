#include "settings/FolderRoot.h"

#include "text/GbkText.h"

namespace {

// Position of the first backslash at or after `from` on a character boundary, or npos.
std::size_t NextBackslash(std::string_view text, std::size_t from) { return gbk::Find(text, "\\", from); }

}  // namespace

std::string InstallFolderRoot(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
    const char letter = path[0];
    if (letter >= 'a' && letter <= 'z') return std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":\\";
    if (letter >= 'A' && letter <= 'Z') return std::string(1, letter) + ":\\";
    return {};
  }
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return {};
  const std::size_t serverEnd = NextBackslash(path, 2);
  if (serverEnd == gbk::npos || serverEnd == 2) return {};
  const std::size_t shareStart = serverEnd + 1;
  const std::size_t shareEnd = NextBackslash(path, shareStart);
  const std::size_t end = shareEnd == gbk::npos ? path.size() : shareEnd;
  if (end == shareStart) return {};
  return std::string(path.substr(0, end)) + "\\";
}
