// The entry of setup: a GUI program without a main window of its own.
#include <windows.h>

#include <string>

#include "engine/ProgramStart.h"
#include "platform/UserInterfaceStart.h"
#include "win32/CrashExit.h"
#include "win32/Handles.h"
#include "win32/LoadedModule.h"
#include "engine/SetupCommandLine.h"
#include "win32/GbkWide.h"
#include "wizard/PageClasses.h"
#include "wizard/StartupWindows.h"

namespace {

// The arguments as one text: "/D=" takes the rest of the line, blanks included, so the line is
// not split into words here.
std::string CommandLineArgumentsText() { return std::string(ArgumentsOfCommandLine(wintext::ToGbk(GetCommandLineW()))); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  crashexit::Install(static_cast<unsigned>(SetupExitCode::Failed), "setup");
  // Installers run from download folders, where anything may lie beside them.
  win32::RestrictDllSearchToSystemFolder();
  // OLE and the common controls start with the first window or message box (see
  // UserInterfaceStart.h): a run that shows nothing never loads the display driver.
  TUserInterfaceScope userInterface;
  TPageClassRegistration pageClasses;
  TSetupWindows windows;
  return static_cast<int>(RunSetup(CommandLineArgumentsText(), windows));
}
