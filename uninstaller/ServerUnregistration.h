#pragma once
// Undoing the registration that the installer's file flags caused, before the file goes: COM
// servers through the system's registration program, self-registering programs through their own
// "-unInstall". Each program is named by its full path and started with its application name given
// separately, so Windows never searches for it and a path with blanks cannot be read as a shorter
// program path. The uninstaller waits for each (up to a limit), so the file is free to delete.

#include <string>

// "regsvr32.exe /s /u "<path>"", run from the system folder.
void UnregisterComServer(const std::string& path);

// "<path> -unInstall", the path unquoted as such servers expect it.
void UnregisterSelfInstallingServer(const std::string& path);
