#pragma once
// The shell's folders a package puts shortcuts and data into, and the forms a path may be
// written in: what the uninstaller's installation scope (RemovalPlan.h) is made of.

#include <string>
#include <vector>

// The start menu and its Programs folder, the desktop (the user's and everyone's), the user's
// application data (quick launch lies there), local application data, profile and temporary
// folder, and the data folder of all users; GBK, each in its forms (PathForms). Folders the shell
// does not name are left out.
std::vector<std::string> KnownShellFolders();

// `path` as given, and its long and short (8.3) forms where Windows knows them and GBK holds them
// (the installer writes a path GBK cannot hold in its short form); each form once.
std::vector<std::string> PathForms(const std::string& path);
