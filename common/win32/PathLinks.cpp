#include "win32/PathLinks.h"

#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"

namespace win32 {

TDirectoryEntry LookAtEntry(const std::string& path) {
  TDirectoryEntry entry;
  WIN32_FIND_DATAW data{};
  UniqueFindHandle find(FindFirstFileW(wintext::ToWide(path).c_str(), &data));
  if (!find.Valid()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) entry.Error = error;
    return entry;
  }
  entry.Exists = true;
  entry.Attributes = data.dwFileAttributes;
  entry.ReparseTag = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? data.dwReserved0 : 0;
  return entry;
}

bool IsLinkEntry(const TDirectoryEntry& entry) {
  return (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (entry.ReparseTag == 0 || IsReparseTagNameSurrogate(entry.ReparseTag));
}

std::string LinkOnPath(const std::string& path) {
  const TStringList pieces = SplitText(path, "\\");
  const bool unc = path.rfind("\\\\", 0) == 0;
  // A drive is one piece ("C:"); a share two ("server", "share"), written with two backslashes.
  const std::size_t top = unc ? 2 : 1;
  std::string level = unc ? "\\\\" : "";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    level += (i == 0 ? "" : "\\") + pieces[i];
    if (i + 1 <= top) continue;
    const TDirectoryEntry entry = LookAtEntry(level);
    if (!entry.Exists) break;
    if (IsLinkEntry(entry)) return level;
  }
  return std::string();
}

}  // namespace win32
