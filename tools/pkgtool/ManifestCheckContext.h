#pragma once
// What the checks of meaning share (ManifestChecks.cpp, SettingsChecks.cpp, RecordChecks.cpp):
// the manifest, the findings, lookups of file records by their build-machine name, and the
// conversions between the package's GBK and the messages' UTF-8.

#include <string>
#include <vector>

#include "Manifest.h"

namespace pkgtool::checks {

// GBK text of the package as UTF-8 for a message, in quotes: “...”.
std::string Quote(const std::string& gbk);
// UTF-8 text (the checks' own words) as GBK.
std::string Gbk(const std::string& utf8);
// GBK text as UTF-8.
std::string Utf8(const std::string& gbk);

std::string Child(const std::string& path, const std::string& key);

// For text holding a control character: the likely cause, a path written with single
// backslashes, whose \b, \f, \n, \r or \t JSON reads as one ("" for other text).
std::string EscapeHint(const std::string& text);

class Context {
 public:
  Context(const BuildManifest& manifest, std::vector<ManifestNote>& notes) : manifest_(manifest), notes_(notes) {}

  const BuildManifest& Manifest() const { return manifest_; }
  const format::SettingsBlock& Settings() const { return manifest_.Settings; }

  void Error(const std::string& path, const std::string& message) { notes_.push_back({true, path, message}); }
  void Warning(const std::string& path, const std::string& message) { notes_.push_back({false, path, message}); }

  // The JSON pointer of file record `index` (its element of "Files").
  const std::string& FilePath(std::size_t index) const { return manifest_.FilePaths[index]; }

  // The first file record whose FileName is `name`, exactly or ignoring ASCII case; -1 when none.
  int FindFile(const std::string& gbkName, bool ignoreCase) const;
  // The FileNames (UTF-8) of the records of `fileType`, for a suggestion.
  std::vector<std::string> FileNamesOfType(unsigned fileType) const;

  // The value of the first setting of `section` and `key` (ASCII case ignored, as the installer
  // looks it up), GBK; "" when absent. `index` is set to the entry's index (-1 when absent).
  std::string Setting(const std::string& utf8Section, const std::string& utf8Key, int* index = nullptr) const;
  // Whether the wizard lists the page.
  bool PageListed(const std::string& utf8Page) const;
  std::string ProductName() const { return Setting("", "产品名称"); }

 private:
  const BuildManifest& manifest_;
  std::vector<ManifestNote>& notes_;
};

// A folder path (DestDir, the uninstaller's folder): errors and warnings at `path`.
void CheckFolderSpec(Context& context, const std::string& path, const std::string& gbkSpec, const std::string& what);
// A shortcut location (Location, the uninstaller's shortcut location).
void CheckLocation(Context& context, const std::string& path, const std::string& gbkLocation);
// A root key name as the registry entries and the component checks read it.
bool IsRootKeyName(const std::string& gbk);
// The full name of a short root key name ("HKLM"), or of a full one in any letter case; "".
std::string LongRootKeyName(const std::string& gbk);
// Whether a text is a web address ("scheme://..." or "mailto:").
bool LooksLikeWebAddress(const std::string& gbk);
// Whether a path is full: a drive ("C:\...") or a share ("\\server\share...").
bool IsFullPath(const std::string& gbk);

void CheckSettings(Context& context);
void CheckFiles(Context& context);
void CheckRegistry(Context& context);
void CheckShortcuts(Context& context);
void CheckComponents(Context& context);
// The file a setting, shortcut or finish action names; `installed` asks for a file of FileType 0,
// else a support file. `exact`: matched as the installer matches it (shortcut targets and
// components exactly, settings and finish actions ignoring ASCII case). Returns the record's index
// when it names one of the kind asked for, else -1.
int CheckNamedFile(Context& context, const std::string& path, const std::string& gbkName, bool installed, bool exact,
                   const std::string& what);

}  // namespace pkgtool::checks
