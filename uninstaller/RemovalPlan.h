#pragma once
// What the uninstaller removes, and in which order, worked out from the log and what the
// installation owns (no system calls): the reverse of the recorded order, files before registry
// entries before folders, folders innermost first, and nothing outside the installation.

#include <string>
#include <string_view>
#include <vector>

#include "format/UninstallLog.h"

// What the installation owns: the uninstaller removes files and folders only there.
struct TInstallationScope {
  // The recorded install folder, in each form it may be written in (as recorded, long, short
  // 8.3); empty when none is known. Servers are unregistered and programs started only inside it.
  std::vector<std::string> InstallFolders;
  // The shell's folders a package puts shortcuts and data into: the start menu, the desktop,
  // quick launch, the user's profile folders (each in its forms too). A folder entry must lie
  // inside one; the shell folder itself is never removed.
  std::vector<std::string> ShellFolders;
  std::string Program;  // the uninstaller itself: the folders that hold it are its own
};

// Where an entry lies as far as the installation goes.
enum class TPlace {
  InstallFolder,  // in the install folder (a folder entry: also the folder itself, one above it
                  // that the installer made on the way, or one that holds the uninstaller)
  ShellFolder,    // inside one of the shell folders
  Outside,        // anywhere else, or a path with a "." or ".." piece that could lead anywhere
};
TPlace PlaceOf(const format::TUNS_FILE_DATA& entry, const TInstallationScope& scope);

struct TRemovalPlan {
  std::vector<format::TUNS_FILE_DATA> Files;  // files and shortcut files, the last recorded first
  std::vector<format::TUNS_REG_DATA> Regs;    // value entries, the last recorded first, then the
                                              // key entries (no value name), innermost first
  std::vector<std::string> Folders;           // deepest first; among equals the last recorded first;
                                              // each folder once (ASCII case ignored)
  // Entries outside the installation (TPlace::Outside), in recorded order: nothing is done with
  // them. Entries that are no full paths are not judged here; they reach Files and Folders, where
  // the removal reports them.
  std::vector<format::TUNS_FILE_DATA> Refused;
};

// Throws format::FormatError naming the entry when a file entry has a kind other than 0 (file) or
// 1 (folder): the installer writes no other, so the log is damaged.
TRemovalPlan PlanRemoval(const format::UninstallLog& log, const TInstallationScope& scope);

// Whether a registry entry names a value that Windows starts at logon: one of a Run or RunOnce
// key (HKEY_LOCAL_MACHINE or a user's, 64- or 32-bit view), or the policy's Run key.
bool IsRunValue(const format::TUNS_REG_DATA& entry);

// Whether the command line `command` starts a file of the installation: its program (in double
// quotes, else up to the first blank, else the whole text) lies in the install folder or one of
// the shell folders.
bool StartsFileOf(std::string_view command, const TInstallationScope& scope);

// Where a recorded registry entry lives, found the way the installer wrote it: the second element
// of the key path names the root key (the first, the display root, is skipped), and the subkey is
// what follows the first two backslashes. A path with a single backslash keeps the root's name as
// its subkey, as the installer then created it. Empty pieces are dropped from the subkey.
struct TRegLocation {
  std::string RootName;  // "HKEY_LOCAL_MACHINE", ...; any other name stands for HKEY_CURRENT_USER
  std::string Subkey;    // empty: the root key itself
};
TRegLocation LocateKey(std::string_view keyPath);

// A path that names one place whatever the current folder is: "X:\" followed by more, or a UNC
// path "\\server\share\...". Wildcard characters make it unusable as well.
bool IsFullPath(std::string_view path);

// Whether `path` lies inside `folder` (at any depth), ASCII case ignored, whole GBK characters.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// Whether two paths name the same place (ASCII case ignored).
bool SamePath(std::string_view a, std::string_view b);

// The log that belongs to the uninstaller program `program`: same folder and name, extension
// ".log" in place of the program's own.
std::string LogPathFor(std::string_view program);
