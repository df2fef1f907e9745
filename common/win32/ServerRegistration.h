#pragma once
// How setup registers the servers among its files and setup and the uninstaller unregister them:
// COM servers (DLLs) through the system's registration program, self-registering programs through
// their own switch. The command lines are decided here once; each program starts them through
// its own launcher (setup's passes its test seam), always with the program named separately from
// its command line.

#include <windows.h>

#include <string>

namespace win32 {

// A server that takes longer than this to (un)register has hung; the caller goes on without it.
constexpr DWORD kServerRegistrationLimitMs = 60000;

// regsvr32.exe in the system folder as this program sees it; empty when Windows names no system
// folder.
std::string RegistrationProgram();

// "regsvr32.exe /s "<path>"" to register, "regsvr32.exe /s /u "<path>"" to unregister. The two
// switches stay separate: Windows' regsvr32 reads "/s/u" as both, Wine's takes it for the name of
// a library and unregisters nothing.
std::string ComServerCommandLine(const std::string& path, bool doRegister);

// "<path> -Install" or "<path> -unInstall", the path unquoted as such servers expect it.
std::string SelfRegisteringServerCommandLine(const std::string& path, bool doRegister);

}  // namespace win32
