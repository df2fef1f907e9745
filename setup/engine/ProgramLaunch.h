#pragma once
// Starting other programs during the install run: the system's helper programs (registration,
// registry editor, Windows Installer) by full path, the package's own programs, and waiting for
// them while the windows stay alive.
//
// Every program is named by its full path, so Windows never searches for it beside the installer
// or in the current folder, and a path with blanks cannot be taken for a shorter program path.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "win32/Handles.h"
#include "win32/ProgramStart.h"
#include "win32/RegistryRoots.h"

// How a start is handed to Windows.
enum class TLaunchWay {
  Direct,        // CreateProcessW with the application named explicitly
  ShellDefault,  // ShellExecuteExW, default verb, no error box of the shell's own
  ShellOpen,     // ShellExecuteExW "open": a document, a folder or a web address
  ShellRunAs,    // ShellExecuteExW "runas": the program with administrator rights
};

// One program start, as handed to Windows.
struct TProgramLaunch {
  std::string Application;  // full path of the program or document; a web address for ShellOpen
  std::string CommandLine;  // Direct: the whole command line; the shell ways: the parameters
  std::string Directory;    // working folder of a shell start; empty: the installer's own
  TLaunchWay Way = TLaunchWay::Direct;
  int Show = SW_SHOWNORMAL;
};

// What came of a start: the process when one was started (the shell starts none when a running
// program opens the document), and Windows' error code when nothing was started
// (ERROR_CANCELLED: the user refused the elevation prompt).
struct TLaunchResult {
  UniqueHandle Process;
  DWORD Error = ERROR_SUCCESS;
  bool Started() const { return Error == ERROR_SUCCESS; }
};

// Every start setup makes goes through LaunchProgram, and tests watch them all at this one
// seam: the hook sees each start before Windows does and returns true when it has taken the
// start over, with `result` as the start's outcome (left as it is: started, no process to wait
// for); false lets it go ahead. An empty hook removes it.
using ProgramLaunchHook = std::function<bool(const TProgramLaunch& launch, TLaunchResult& result)>;
void SetProgramLaunchHook(ProgramLaunchHook hook);

TLaunchResult LaunchProgram(const TProgramLaunch& launch);

// The system folder as this program sees it (for a 32-bit program on 64-bit Windows, the
// redirected one) and the Windows folder; both without trailing backslash.
using win32::SystemFolder;
using win32::WindowsFolder;

// Starts `application` with `commandLine` as its command line, in the normal show state, with
// CreateProcessW and the application named explicitly. Returns the process, or an invalid handle
// when nothing was started (or the hook gave none).
UniqueHandle StartProgram(const std::string& application, const std::string& commandLine);

// Asks the shell to start `file` (default verb, normal show state, the active window as owner)
// with `params` in `directory` (empty: none given). Returns the process, or an invalid handle
// when the shell started none or failed; the shell shows no error box of its own.
UniqueHandle ShellStartProgram(const std::string& file, const std::string& params, const std::string& directory);

// Waits for `process` in 10 ms steps, dispatching waiting window messages after each step, until
// it ends, the application is asked to end, or `limitMs` milliseconds have passed (INFINITE: no
// limit). Returns whether the process has ended.
bool WaitForProgram(HANDLE process, DWORD limitMs);

// The root key of a registry root name ("HKEY_LOCAL_MACHINE", ...; ASCII case ignored);
// HKEY_CURRENT_USER for any other name.
using win32::RootKeyByName;
