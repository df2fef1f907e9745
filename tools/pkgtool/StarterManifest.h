#pragma once
// `pkgtool new`: a starter manifest for an application folder, with what a user changes in plain
// sight (product name, version, publisher, install folder, start-menu folder, uninstaller and its
// entry, shortcuts) and one folder entry that packs the whole folder, its files overwriting
// older copies. Without the wizard it builds as it is. With it, the pages the user can change
// (install folder, start-menu folder) let the user change them, and what only the author can
// give (the publisher's site, the licence and readme files) stands as values beginning with
// "TODO:", which pkgtool build reports until they are filled in or their entries removed.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pkgtool {

struct StarterOptions {
  std::filesystem::path Folder;        // the application's folder
  std::filesystem::path Output;        // the manifest to write; never overwritten
  std::optional<std::string> Name;     // UTF-8 product name; default: the folder's name
  bool Wizard = false;                 // list the usual wizard pages (else a silent install)
  // The kit's manifest.schema.json, which "$schema" names (left out when there is none).
  std::optional<std::filesystem::path> Schema;
  // A language pack to offer beside 中文简体 (the kit's English one), and its language's name.
  std::optional<std::filesystem::path> LanguagePack;
  std::string Language;
};

struct StarterReport {
  std::string ProductName;             // UTF-8
  std::string MainProgram;             // UTF-8 name of the program the shortcuts start; "" if none
  std::size_t Files = 0;
  std::size_t Folders = 0;
  std::size_t Placeholders = 0;        // values beginning with "TODO:" left for the author
  std::vector<std::string> Warnings;   // links left out, no program found
};

// Writes the manifest. Throws IoError (the folder cannot be read, the output exists or cannot be
// written) or TextError (a name without a GBK form).
StarterReport WriteStarterManifest(const StarterOptions& options);

// A new random uninstall key: 32 uppercase hexadecimal digits in groups 8-4-4-4-12.
std::string NewUninstallKey();

}  // namespace pkgtool
