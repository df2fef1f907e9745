#pragma once
// The switches of setup's command line, for administrators who deploy a package from scripts:
//
//   -1          marks the elevated copy that setup starts of itself (never typed by a person)
//   /S          silent: no window, no message box; every page keeps what it would offer
//   /RUN        with /S: the finish actions (start the application, ...) run too
//   /NORESTART  Windows is not restarted even when the package asks for it (exit code 3010)
//   /LOG=file   a UTF-8 log of the run
//   /D=folder   the install folder; the last argument, may hold blanks, taken without quotes
//   /?          the list of switches in a message box
//
// Switches are matched ignoring ASCII case. Text is GBK, as everywhere in setup.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Exit codes of setup. Numbers are never reused: a code no longer given out stays here as a
// comment (none yet). A crash ends with Failed (win32/CrashExit.h), never with what Windows
// reports for a crashed process (0xC0000005, whose low byte 5, all that a Unix parent of Wine
// sees, is InstallationMissing). 3010 and 1618 are the numbers Windows Installer gives these two
// outcomes, which deployment tools (winget, Intune, SCCM) already know.
enum class SetupExitCode : int {
  Done = 0,             // installed; or there was no package; or this process only handed over to another
  Failed = 1,           // loading or installing failed (a message said why), or setup crashed
  Cancelled = 2,        // nothing (more) installed: the wizard was left, a prompt was cancelled or refused
  BadCommandLine = 3,   // an unknown switch, /D= not last, an empty value, a log file that cannot be written
  BadInstallFolder = 4, // the /D= folder (or the default of a silent install) fails the folder page's checks
  InstallationMissing = 5,  // the package needs an earlier installation and none was found
  FilesSkipped = 6,     // installed without the wizard, but files in use or that could not be replaced were skipped
  ActionsLeftOut = 7,   // installed without the wizard, but files that non-administrators can change were not
                        // started, registered or imported (takes precedence over FilesSkipped)
  AnotherSetupRunning = 1618,  // another setup of the same product (UninstallKey) is running: nothing done
  RestartRequired = 3010,  // installed; the package asks for a restart of Windows that did not happen (/S
                           // without /RUN, or /NORESTART). FilesSkipped and ActionsLeftOut take precedence
};

// A run that cannot go on as asked; the message (GBK) names the problem, Code is the exit code.
// A message that is a package setting's text names that setting in SettingKey, so that the run
// log can name it instead of holding the text.
class SetupRefusal : public std::runtime_error {
 public:
  SetupRefusal(SetupExitCode code, const std::string& gbkMessage, std::string settingKey = std::string())
      : std::runtime_error(gbkMessage), Code(code), SettingKey(std::move(settingKey)) {}
  SetupExitCode Code;
  std::string SettingKey;
};

// A command line that cannot be carried out.
class CommandLineError : public SetupRefusal {
 public:
  using SetupRefusal::SetupRefusal;
};

struct TSetupCommandLine {
  bool Elevated = false;       // "-1"
  bool Silent = false;         // "/S"
  bool RunFinishActions = false;  // "/RUN"
  bool NoRestart = false;      // "/NORESTART"
  bool ShowHelp = false;       // "/?"
  bool HasInstallDir = false;  // "/D=" was given
  std::string InstallDir;      // its folder
  std::string LogFile;         // "/LOG=": empty when no log is wanted

  // Whether anything but the elevation marker was given.
  bool HasSwitches() const {
    return Silent || RunFinishActions || NoRestart || ShowHelp || HasInstallDir || !LogFile.empty();
  }
  // The switches (not "-1") as parameters for another copy of setup, "/D=" last and unquoted.
  std::string SwitchesText() const;
};

// The arguments of a whole command line: the program's name (quoted or up to the first blank, as
// Windows reads it) and the blanks after it removed.
std::string_view ArgumentsOfCommandLine(std::string_view commandLine);

// Reads the arguments (the text after the program's name). Throws CommandLineError.
TSetupCommandLine ParseSetupCommandLine(std::string_view arguments);

// The switches and exit codes, one a line, for "/?" and for the message about a wrong switch.
std::string SetupSwitchesHelp();
