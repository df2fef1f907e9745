#pragma once
// One uninstall log for the versions of a product (pure: no system calls).
//
// A run over an earlier installation of the same UninstallKey writes a log that holds the earlier
// log's entries this run did not record again, followed by this run's own: the uninstaller, which
// removes the last recorded first, then takes away both versions. The earlier version's files that
// this one no longer installs stay until the uninstall (setup removes nothing the earlier version
// made); nothing the earlier log does not name is ever added.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/Bytes.h"
#include "format/UninstallFileList.h"
#include "format/UninstallLog.h"

// What a run knows of the installation it goes over.
struct TEarlierInstallation {
  std::string Program;  // the earlier uninstaller, as its uninstall entry names it
  std::string LogPath;  // its log, beside it
  format::UninstallLog Log;
};

// The uninstaller a command line (an entry's "UninstallString") starts: the text in double quotes
// when it starts with one, else all of it without the blanks around it. Empty when there is none.
std::string UninstallerOfCommand(std::string_view command);

// The log of an uninstaller program: same folder and name, ".log" in place of its extension.
std::string LogBesideUninstaller(std::string_view program);

// Reads an earlier log's bytes with the uninstaller's reader. Nothing when it cannot be used, with
// the reason in `problem` (GBK, for the run's log): damaged, or written for another UninstallKey
// (ASCII case ignored).
std::optional<format::UninstallLog> ReadEarlierLog(format::ByteView bytes, const std::string& uninstallKey,
                                                   std::string& problem);

// Puts the earlier installation's entries that `files` and `regs` (this run's, in recorded order)
// do not hold again in front of them. A file or folder entry is the same entry when its path
// (ASCII case ignored) and kind are; a registry entry when its root key and subkey (the display
// root is not compared, empty pieces dropped) and its value name are. When this run's uninstaller
// `program` lies elsewhere than the earlier one, the earlier uninstaller and its log follow the
// earlier entries as files of the installation.
void MergeEarlierLog(const TEarlierInstallation& earlier, const std::string& program, format::UninstallFileList& files,
                     std::vector<format::TUNS_REG_DATA>& regs);
