#include "RemovalPlan.h"

#include <algorithm>

#include "format/FormatError.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace {

constexpr std::uint8_t kFileKind = 0;
constexpr std::uint8_t kFolderKind = 1;

std::size_t Depth(const std::string& path) { return SplitText(path, "\\").size(); }

}  // namespace

TRemovalPlan PlanRemoval(const format::UninstallLog& log) {
  TRemovalPlan plan;
  for (std::size_t i = 0; i < log.Files.size(); ++i) {
    const format::TUNS_FILE_DATA& entry = log.Files[i];
    if (entry.Kind != kFileKind && entry.Kind != kFolderKind) {
      throw format::FormatError("uninstall log, file entry " + std::to_string(i) + ": Kind: " +
                                std::to_string(entry.Kind) + " is neither 0 (file) nor 1 (folder)");
    }
  }
  for (auto entry = log.Files.rbegin(); entry != log.Files.rend(); ++entry) {
    if (entry->Kind == kFileKind) {
      plan.Files.push_back(*entry);
    } else {
      const bool known = std::any_of(plan.Folders.begin(), plan.Folders.end(),
                                     [&](const std::string& folder) { return SamePath(folder, entry->FileName); });
      if (!known) plan.Folders.push_back(entry->FileName);
    }
  }
  plan.Regs.assign(log.Regs.rbegin(), log.Regs.rend());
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
