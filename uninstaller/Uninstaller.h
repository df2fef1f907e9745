#pragma once
// One uninstall: read the whole log (refusing, before anything is touched, a damaged one and one
// that someone besides the administrators can change or replace), roll back an install of the
// product that was killed part way (its undo record, win32/UndoReplay.h) and read the log again,
// ask, remove what the log
// names inside what the installation owns in the reverse of the recorded order, remove the
// Windows uninstall entry and the log, hand the program file over for removal, and tell what
// stayed.
//
// What the installation owns: files and folders in the install folder that the Windows uninstall
// entry records (while the entry is this uninstaller's; else the uninstaller's own folder) and in
// the shell folders; a file entry anywhere else is listed and left. Servers are unregistered and
// programs started only inside the install folder and only when nobody else can change them
// (win32/WriteTrust.h), held open while they run; a Run value goes only while it starts a file of
// the installation.

#include <functional>
#include <string>
#include <vector>

#include "ExitCodes.h"
#include "Leftovers.h"

// How the uninstall speaks to the user. Not called in silent mode.
struct TUserInterface {
  // Asks a yes-or-no question; true for yes.
  std::function<bool(const std::string& question, const std::string& caption)> Ask;
  // Shows a message; `problem` when something is wrong or stayed.
  std::function<void(const std::string& message, const std::string& caption, bool problem)> Tell;
};

struct TUninstallRequest {
  std::string Program;  // the uninstaller's own file (full path); its log lies beside it
  bool Silent = false;  // no question, no message
  // Arranges the removal of the program file once this process has ended, followed by the
  // logged folders that hold it (innermost first), each when empty. Called after the log is
  // gone and before the closing message; not called when nothing was removed.
  std::function<void(const std::string& program, const std::vector<std::string>& folders)> RemoveProgram;
  // The shell folders that belong to the installation's scope (ShellFolders.h: KnownShellFolders).
  std::vector<std::string> ShellFolders;
};

struct TUninstallOutcome {
  TUninstallExit Exit = TUninstallExit::Done;
  std::vector<TLeftover> Left;  // what the log names and stayed, in the order of removal
  std::string Message;          // the closing or refusal message (also when silent)
};

// Never throws; an unexpected error ends the removal with TUninstallExit::Failed.
TUninstallOutcome RunUninstall(const TUninstallRequest& request, const TUserInterface& ui);
