// The entry of setup: a GUI program without a main window of its own.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "engine/ProgramStart.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "settings/SetupCommandLine.h"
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

// The common controls are not among the DLLs Windows always takes from the system folder, so they
// are not imported statically but loaded here, after the search is restricted. The manifest's
// dependency makes Windows pick version 6 from its side-by-side store.
void InitCommonControlsFromSystem() {
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) return;
  using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  if (init != nullptr) init(&classes);
}

// The arguments as one text: "/D=" takes the rest of the line, blanks included, so the line is
// not split into words here.
std::string CommandLineArgumentsText() { return std::string(ArgumentsOfCommandLine(wintext::ToGbk(GetCommandLineW()))); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  RestrictDllSearchToSystemFolder();
  InitCommonControlsFromSystem();
  OleApartment ole;  // the agreement and readme pages host the web browser control in place
  TPageClassRegistration pageClasses;
  TSetupWindows windows;
  return static_cast<int>(RunSetup(CommandLineArgumentsText(), windows));
}
