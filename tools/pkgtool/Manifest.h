#pragma once
// The build manifest: a JSON description of a package, using the record and field names of the
// package format. All text is UTF-8 and is stored as GBK. The vocabulary (ManifestVocabulary.h)
// describes every object and field below; the reader takes them from there.
//
// {
//   "$schema":    "manifest.schema.json"                   for editors; ignored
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

// A manifest that cannot be used. Thrown inside the reader with `Path`, the JSON pointer of the
// culprit ("/Files/3/Source"), and `Problem`; LoadManifest throws it again with every error it
// found in `Lines`, each "FILE:LINE:COLUMN: POINTER: PROBLEM", and what() is those lines.
class ManifestError : public std::runtime_error {
 public:
  ManifestError(const std::string& path, const std::string& problem)
      : std::runtime_error((path.empty() ? "/" : path) + ": " + problem), Path(path), Problem(problem) {}
  ManifestError(std::vector<std::string> lines, std::vector<std::string> warnings);
  std::string Path;
  std::string Problem;
  bool AtName = false;                // about the field itself (unknown), not its value
  std::vector<std::string> Lines;     // the errors, located
  std::vector<std::string> Warnings;  // the warnings found with them, located
};

// One finding of the checks of meaning: an error where the package cannot install as written, a
// warning where it may be meant.
struct ManifestNote {
  bool Error = true;
  std::string Path;     // JSON pointer
  std::string Message;  // UTF-8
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
  // The JSON pointer of the element of "Files" each record of Settings.Files came from (a folder
  // entry gives many records).
  std::vector<std::string> FilePaths;
  // What may not be what the author meant, located ("app.json:4:7: warning: /Files/0/...").
  std::vector<std::string> Warnings;
  std::optional<InstallerInfo> Installer;
};

struct ManifestOptions {
  bool Strict = false;  // warnings count as errors (for CI)
};

// Reads and checks a manifest (UTF-8 JSON); the Source files must exist. Refuses what the
// installer could not install as written, with every error found: the shape (unknown fields,
// values outside their types, a FileType, ValueType, Kind or RunPhase outside its defined values,
// a file without a name part) and the meaning (ManifestChecks.h). What may be meant is a warning.
// Throws ManifestError with each error located by file, line and column.
BuildManifest LoadManifest(const std::filesystem::path& manifestFile, const ManifestOptions& options = {});
}  // namespace pkgtool
