#include "FolderEntry.h"

#include <algorithm>
#include <system_error>

#include "FileDate.h"
#include "GbkConversion.h"
#include "HostFiles.h"
#include "PathPattern.h"

namespace pkgtool {

namespace {

bool EndsWithBackslash(const std::string& gbk) {
  bool last = false;
  for (std::size_t pos = 0; pos < gbk.size();) {
    const unsigned char c = static_cast<unsigned char>(gbk[pos]);
    if (c >= 0x81 && c <= 0xFE && pos + 1 < gbk.size()) {
      pos += 2;
      last = false;
      continue;
    }
    last = c == '\\';
    ++pos;
  }
  return last;
}

struct Walker {
  const FolderEntry& entry;
  FolderExpansion result;

  // `relative` is the folder's path below entry.Folder, UTF-8 with "/" ("" for the top).
  void Walk(const std::filesystem::path& folder, const std::string& relative) {
    std::vector<std::pair<std::string, std::filesystem::path>> children;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      children.emplace_back(PathText(it->path().filename()), it->path());
    }
    if (error) throw IoError("cannot read the folder " + PathText(folder) + ": " + error.message());
    std::sort(children.begin(), children.end());
    for (const auto& [name, path] : children) {
      const std::string childRelative = relative.empty() ? name : relative + "/" + name;
      const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
      if (error) throw IoError("cannot read " + PathText(path) + ": " + error.message());
      if (MatchesAny(entry.Exclude, childRelative)) continue;
      if (std::filesystem::is_symlink(status) || IsLinkOrJunction(path)) {
        result.Skipped.push_back(childRelative + ": a link, not followed");
      } else if (std::filesystem::is_directory(status)) {
        AddFolder(childRelative);
        Walk(path, childRelative);
      } else if (std::filesystem::is_regular_file(status)) {
        if (entry.Include.empty() || MatchesAny(entry.Include, childRelative)) AddFile(path, childRelative, status);
      } else {
        result.Skipped.push_back(childRelative + ": not a file or folder");
      }
    }
  }

  // The GBK form of a relative path with backslashes.
  static std::string GbkRelative(const std::string& relative) {
    std::string windows = relative;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    try {
      return Utf8ToGbk(windows);
    } catch (const TextError& error) {
      throw TextError("the name " + relative + " cannot be stored: " + error.what());
    }
  }

  void AddFolder(const std::string& relative) {
    ExpandedRecord folder;
    folder.Record.FileType = format::file_type::kFolder;
    folder.Record.DestDir = JoinGbkPath(entry.DestDir, GbkRelative(relative));
    folder.Record.FileSize = -1;
    folder.Record.FileDate = -1.0;
    result.Records.push_back(folder);
  }

  void AddFile(const std::filesystem::path& path, const std::string& relative, std::filesystem::file_status status) {
    ExpandedRecord file;
    const std::size_t slash = relative.rfind('/');
    file.Record.FileName = JoinGbkPath(entry.BuildPath, GbkRelative(relative));
    file.Record.DestDir =
        slash == std::string::npos ? entry.DestDir : JoinGbkPath(entry.DestDir, GbkRelative(relative.substr(0, slash)));
    file.Record.OSVersions = entry.OSVersions;
    file.Record.FileType = format::file_type::kFile;
    file.Record.Flags = entry.Flags;
    if ((status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
      file.Record.Flags |= format::CFF_READONLY;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw IoError("cannot read the size of " + PathText(path) + ": " + error.message());
    file.Record.FileSize = static_cast<std::int64_t>(size);
    file.Record.FileDate = entry.FileDate ? *entry.FileDate : FileModificationDayCount(path);
    file.Source = path;
    result.Records.push_back(file);
  }
};

}  // namespace

std::string JoinGbkPath(const std::string& base, const std::string& rest) {
  if (base.empty()) return rest;
  return EndsWithBackslash(base) ? base + rest : base + "\\" + rest;
}

FolderExpansion ExpandFolder(const FolderEntry& entry) {
  Walker walker{entry, {}};
  walker.Walk(entry.Folder, "");
  return std::move(walker.result);
}

}  // namespace pkgtool
