// The entry of setup: a GUI program without a main window of its own.
#include <windows.h>

#include <string>

#include "engine/ProgramStart.h"
#include "platform/UserInterfaceStart.h"
#include "win32/CrashExit.h"
#include "win32/Handles.h"
#include "engine/SetupCommandLine.h"
#include "win32/GbkWide.h"
#include "wizard/PageClasses.h"
#include "wizard/StartupWindows.h"

namespace {

// Windows looks for some DLLs in the program's own folder first, and installers run from download
// folders where anything may lie beside them. Before anything else is loaded, the search is
// restricted to the system folder (SetDefaultDllDirectories arrived with a 2011 update, so it is
// looked up; without it, SetDllDirectoryW(L"") at least takes the current folder out).
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault == nullptr || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// The arguments as one text: "/D=" takes the rest of the line, blanks included, so the line is
// not split into words here.
std::string CommandLineArgumentsText() { return std::string(ArgumentsOfCommandLine(wintext::ToGbk(GetCommandLineW()))); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  crashexit::Install(static_cast<unsigned>(SetupExitCode::Failed), "setup");
  RestrictDllSearchToSystemFolder();
  // OLE and the common controls start with the first window or message box (see
  // UserInterfaceStart.h): a run that shows nothing never loads the display driver.
  TUserInterfaceScope userInterface;
  TPageClassRegistration pageClasses;
  TSetupWindows windows;
  return static_cast<int>(RunSetup(CommandLineArgumentsText(), windows));
}
