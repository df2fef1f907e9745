#pragma once
// Shell folders and the three shell operations behind shortcuts: a shell link (".lnk"), an
// Internet shortcut file (".url") and pinning a link to the taskbar. Win32; text is GBK.
//
// The COM calls initialise COM for the calling thread (apartment-threaded) while they run, so the
// caller needs no set-up of its own.

#include <string>

// The file-system path of the shell special folder with this CSIDL number (CSIDL_PROGRAMS,
// CSIDL_DESKTOP, CSIDL_APPDATA, ...), without trailing backslash; empty when the shell gives none.
// A path GBK cannot hold comes in its short form, or throws SetupError (see GbkPathFromWindows).
std::string GetSpecialFolder(int csidl);

// Writes folder + "\" + linkFileName (which carries ".lnk") as a shell link to `target` with
// `arguments` and `description`, normal show command, the target's folder (with its trailing
// backslash) as working folder, and (iconFile, 0) as icon when `iconFile` is not empty.
// Throws SetupError when the shell's link object or its file-persistence interface cannot be
// had; a setting or the save that fails is passed over (the file may then be missing).
void CreateShellLink(const std::string& folder, const std::string& linkFileName, const std::string& target,
                     const std::string& arguments, const std::string& description, const std::string& iconFile);

// Writes `folder` + "\" (unless it ends with one) + `name` + ".url", replacing an existing file:
// "[InternetShortcut]", "URL=" + url and, with an icon, "IconFile=" + iconFile and "IconIndex=0",
// each line ended by CR LF, as GBK bytes. Returns the path. Throws SetupError when the file
// cannot be created (the folder does not exist, say).
std::string CreateUrlShortcut(const std::string& name, const std::string& url, const std::string& folder,
                              const std::string& iconFile);

// Carries out every shell verb of the file whose display name contains "锁定到任务栏" (the
// Chinese shell's "pin to taskbar"). Elsewhere no verb matches and nothing happens; failures of
// the shell are passed over.
void PinToTaskbar(const std::string& linkPath);
