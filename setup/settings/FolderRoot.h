#pragma once
// The root of a folder the user typed, for the free-space test of the install-folder page.

#include <string>
#include <string_view>

// "X:\" for a path "X:\..." (the letter in upper case); "\\server\share\" for "\\server\share"
// alone or followed by a backslash. Empty for anything that is no folder yet: a lone letter,
// "X:" without backslash, a relative path, "\\server" without share, empty text.
std::string InstallFolderRoot(std::string_view path);
