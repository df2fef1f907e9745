#include "RemovalPlan.h"

#include <algorithm>

#include "format/FormatError.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace {

std::size_t Depth(const std::string& path) { return SplitText(path, "\\").size(); }

// A piece of nothing but full stops and blanks: ".." climbs out of a folder, and Windows reads
// "..." or ". ." much the same.
bool HasDotPiece(std::string_view path) {
  for (const std::string& piece : SplitText(path, "\\")) {
    if (piece.find_first_not_of(". ") == std::string::npos) return true;
  }
  return false;
}

bool InsideAny(std::string_view path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return IsInsideFolder(path, folder); });
}

// The folder itself, or one inside or above it.
bool OnTheWay(std::string_view path, const std::string& folder) {
  return SamePath(path, folder) || IsInsideFolder(path, folder) || IsInsideFolder(folder, path) ||
         (EndsWithBackslash(folder) && SamePath(path, std::string_view(folder).substr(0, folder.size() - 1)));
}

// Whether `text` is `tail` (ASCII) or ends with a backslash and `tail`, on whole characters.
bool EndsWithPieces(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  const std::size_t start = text.size() - tail.size();
  std::size_t pos = 0;
  std::size_t previous = 0;
  while (pos < start) {
    previous = pos;
    pos += gbk::CharLength(text, pos);
  }
  if (pos != start || !gbk::EqualsIgnoreAsciiCase(text.substr(start), tail)) return false;
  return start == 0 || (previous + 1 == start && text[previous] == '\\');
}

}  // namespace

TPlace PlaceOf(const format::TUNS_FILE_DATA& entry, const TInstallationScope& scope) {
  const std::string& path = entry.FileName;
  if (!IsFullPath(path) || HasDotPiece(path)) return TPlace::Outside;
  if (entry.Kind == format::uns_kind::kFolder) {
    const bool own = std::any_of(scope.InstallFolders.begin(), scope.InstallFolders.end(),
                                 [&](const std::string& folder) { return OnTheWay(path, folder); });
    if (own || (!scope.Program.empty() && IsInsideFolder(scope.Program, path))) return TPlace::InstallFolder;
  } else if (InsideAny(path, scope.InstallFolders)) {
    return TPlace::InstallFolder;
  }
  return InsideAny(path, scope.ShellFolders) ? TPlace::ShellFolder : TPlace::Outside;
}

bool IsRunValue(const format::TUNS_REG_DATA& entry) {
  if (entry.ValueName.empty()) return false;
  const std::string subkey = LocateKey(entry.KeyPath).Subkey;
  for (const char* key : {"Microsoft\\Windows\\CurrentVersion\\Run", "Microsoft\\Windows\\CurrentVersion\\RunOnce",
                          "Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run"}) {
    if (EndsWithPieces(subkey, key)) return true;
  }
  return false;
}

bool StartsFileOf(std::string_view command, const TInstallationScope& scope) {
  const std::size_t start = command.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  command.remove_prefix(start);
  const auto owned = [&](std::string_view program) {
    const TPlace place = PlaceOf({std::string(program), format::uns_kind::kFile, 0}, scope);
    return place == TPlace::InstallFolder || place == TPlace::ShellFolder;
  };
  // '"' and ' ' lie below 0x40: never the second byte of a Chinese character.
  if (command.front() == '"') {
    const std::size_t end = command.find('"', 1);
    return end != std::string_view::npos && owned(command.substr(1, end - 1));
  }
  const std::size_t blank = command.find(' ');
  if (owned(command.substr(0, blank))) return true;
  std::size_t end = command.size();
  while (end > 0 && command[end - 1] == ' ') --end;
  return blank != std::string_view::npos && owned(command.substr(0, end));
}

TRemovalPlan PlanRemoval(const format::UninstallLog& log, const TInstallationScope& scope) {
  TRemovalPlan plan;
  for (std::size_t i = 0; i < log.Files.size(); ++i) {
    const format::TUNS_FILE_DATA& entry = log.Files[i];
    if (entry.Kind != format::uns_kind::kFile && entry.Kind != format::uns_kind::kFolder) {
      throw format::FormatError("uninstall log, file entry " + std::to_string(i) + ": Kind: " +
                                std::to_string(entry.Kind) + " is neither 0 (file) nor 1 (folder)");
    }
  }
  for (const format::TUNS_FILE_DATA& entry : log.Files) {
    if (IsFullPath(entry.FileName) && PlaceOf(entry, scope) == TPlace::Outside) plan.Refused.push_back(entry);
  }
  for (auto entry = log.Files.rbegin(); entry != log.Files.rend(); ++entry) {
    if (IsFullPath(entry->FileName) && PlaceOf(*entry, scope) == TPlace::Outside) continue;
    if (entry->Kind == format::uns_kind::kFile) {
      plan.Files.push_back(*entry);
    } else {
      const bool known = std::any_of(plan.Folders.begin(), plan.Folders.end(),
                                     [&](const std::string& folder) { return SamePath(folder, entry->FileName); });
      if (!known) plan.Folders.push_back(entry->FileName);
    }
  }
  // Values first, then the keys, innermost first: a log that holds two installations' entries (an
  // upgrade's) records the later one's keys after the earlier one's values, and a key goes only
  // once no value is left in it.
  std::vector<format::TUNS_REG_DATA> keys;
  for (auto entry = log.Regs.rbegin(); entry != log.Regs.rend(); ++entry) {
    (entry->ValueName.empty() ? keys : plan.Regs).push_back(*entry);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const format::TUNS_REG_DATA& a, const format::TUNS_REG_DATA& b) {
    return Depth(LocateKey(a.KeyPath).Subkey) > Depth(LocateKey(b.KeyPath).Subkey);
  });
  plan.Regs.insert(plan.Regs.end(), keys.begin(), keys.end());
  std::stable_sort(plan.Folders.begin(), plan.Folders.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  return plan;
}

TRegLocation LocateKey(std::string_view keyPath) {
  const TStringList elements = SplitText(keyPath, "\\");
  TRegLocation location;
  location.RootName = elements.size() > 1 ? elements[1] : std::string();
  location.Subkey = JoinPathList(SplitText(TextAfter(TextAfter(keyPath, "\\"), "\\"), "\\"));
  return location;
}

bool IsFullPath(std::string_view path) {
  // '*' and '?' lie below 0x40, so they are never the second byte of a Chinese character.
  if (path.find_first_of("*?") != std::string_view::npos) return false;
  const bool drive = path.size() > 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\' && path[3] != '\\';
  if (drive) return true;
  // \\server\share\more
  if (path.size() < 2 || path[0] != '\\' || path[1] != '\\') return false;
  return SplitText(path, "\\").size() >= 3;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  std::size_t end = folder.size();
  if (EndsWithBackslash(folder)) --end;
  if (end == 0 || path.size() <= end + 1) return false;
  // The folder must end on a character boundary of the path, followed by a real backslash.
  std::size_t pos = 0;
  while (pos < end) pos += gbk::CharLength(path, pos);
  if (pos != end || path[end] != '\\') return false;
  return gbk::EqualsIgnoreAsciiCase(path.substr(0, end), folder.substr(0, end));
}

bool SamePath(std::string_view a, std::string_view b) { return gbk::EqualsIgnoreAsciiCase(a, b); }

std::string LogPathFor(std::string_view program) {
  const std::string folder = ExtractFilePath(program);
  std::string name = ExtractFileName(program);
  // The full stop (0x2E) is never the second byte of a Chinese character.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return folder + name + ".log";
}
