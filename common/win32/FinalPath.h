#pragma once
// Which path Windows really took to an open file or folder, for the checks that refuse to act
// through a link: a handle opened by a path names, through GetFinalPathNameByHandleW, the path it
// reached after every link and junction on the way.

#include <windows.h>

#include <string>

namespace win32 {

// The path the open item was reached by, in the DOS form ("C:\..." or "\\server\share\...");
// empty when Windows cannot say (Windows XP has no such call; the call fails).
std::wstring FinalPathOf(HANDLE item);

// Whether FinalPathOf can say anything on this Windows.
bool FinalPathAvailable();

// `path` with its short (8.3) names widened; empty when Windows cannot widen it (the item is
// missing, say).
std::wstring LongPathOf(const std::wstring& path);

// `path` with its long names in their short (8.3) form where the volume keeps them; empty when
// Windows cannot shorten it.
std::wstring ShortPathOf(const std::wstring& path);

// `path` made absolute against the current folder; empty when Windows cannot.
std::wstring FullPathOf(const std::wstring& path);

}  // namespace win32
