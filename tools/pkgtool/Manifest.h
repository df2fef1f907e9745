#pragma once
// The build manifest: a JSON description of a package, using the record and field names of the
// package format. All text is UTF-8 and is stored as GBK.
//
// {
//   "UninstallKey": "0C2A1F7E-...",                       the settings head's UninstallKey
//   "Settings":   [{"Section", "Key", "Value", "Kind"}],
//   "Files":      [{"FileName", "DestDir", "OSVersions", "FileType", "Flags", "FileDate",
//                   "Source"}],                           Source: the local file packed; omitted
//                                                          for folders (FileType 1)
//                 or a folder entry, which stands for the records of a whole folder in its place:
//                  {"Folder", "DestDir", "FileName", "Include", "Exclude", "Flags", "OSVersions",
//                   "FileDate"}                           (FolderEntry.h)
//   "Registry":   [{"KeyPath", "ValueName", "ValueData", "Reserved", "ValueType"}],
//   "Shortcuts":  [{"Location", "Name", "Target", "Arguments", "Description", "IconFile", "Kind"}],
//   "Components": [{"Name", "Reserved1", "FileName", "CheckKey", "CheckValue", "Reserved2",
//                   "Reserved3", "RunPhase", "Size"}],
//   "Modules":    {"Decompressor", "CodecLibrary", "Player", "Uninstaller"}   file paths; a module
//                  left out is the project's own build, "" carries none (test packages only)
//   "Installer":  {"Icon", "FileVersion", "ProductVersion", "ProductName", "CompanyName",
//                  "FileDescription", "LegalCopyright"}   the installer program's icon and
//                  version information (see InstallerResources.h); without it the stub's
//                  resources stay as they are
//   Fields the runtime never reads, for test fixtures:
//   "Trailer":    {"Marker", "Reserved", "Method", "Padding": [3 bytes], "<entry>": {"Count"}},
//   "Head":       {"FormatVersion", "Reserved", "Reserved1", "Reserved2"},
//   "LeadIn":     "32 hexadecimal digits"
// }
//
// FileNo (when left out: the next unused number from 1), FileSize (checked against Source when
// given) and the block table are computed. FileDate is the stored day count or local date-time
// text, and defaults to Source's modification time. Relative paths are relative to the
// manifest's folder. What `pkgtool dump` prints reads back as a manifest: the computed fields it
// shows (trailer entries, head counts and offsets, "Blocks", "Form") are accepted and ignored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "InstallerResources.h"
#include "format/Bytes.h"
#include "format/PackageRecords.h"
#include "format/SettingsBlock.h"

namespace pkgtool {

// A manifest that cannot be used. `Path` is the JSON pointer of the culprit ("/Files/3/Source").
class ManifestError : public std::runtime_error {
 public:
  ManifestError(const std::string& path, const std::string& problem)
      : std::runtime_error((path.empty() ? "/" : path) + ": " + problem), Path(path) {}
  std::string Path;
};

struct BuildManifest {
  format::SettingsBlock Settings;  // records with FileNo, FileSize and FileDate filled in
  // The local file of each file entry, in the order of Settings.Files; empty for folders.
  std::vector<std::filesystem::path> Sources;
  // A module left out is nullopt (use the project's build); an empty path carries none.
  std::optional<std::filesystem::path> Decompressor, CodecLibrary, Player, Uninstaller;
  format::TPACKAGE_TRAILER Trailer;  // Marker, Reserved, Padding and the unread Count fields
  std::optional<std::uint8_t> Method;
  format::Bytes LeadIn = format::Bytes(format::kLeadInSize, 0);
  // What was left out and why (links inside folder entries), for the user to see.
  std::vector<std::string> Warnings;
  std::optional<InstallerInfo> Installer;
};

// Reads and checks a manifest; the Source files must exist. Refuses what the installer could not
// install: a FileType, ValueType, Kind or RunPhase outside its defined values, a file without a
// name part in FileName, and with the uninstaller enabled an UninstallKey that is empty or holds
// a backslash. A FileDate the installer cannot set gives a warning. Throws ManifestError.
BuildManifest LoadManifest(const std::filesystem::path& manifestFile);

}  // namespace pkgtool
