#pragma once
// Links on a path, seen as the folders list them: a junction, a symbolic link or any other
// reparse point that stands for another name. Elevated code that deletes or restores what a log
// or an undo record names looks first, so that a link put in place afterwards cannot steer it
// somewhere else. Reparse points that are not names for other places (cloud placeholders,
// deduplicated files) are ordinary items here.

#include <windows.h>

#include <string>

namespace win32 {

// An item as its folder lists it: a link is seen as itself, never as what it points to.
struct TDirectoryEntry {
  bool Exists = false;
  DWORD Error = 0;  // why it could not be looked at; 0 when it could (or does not exist)
  DWORD Attributes = 0;
  DWORD ReparseTag = 0;
};
TDirectoryEntry LookAtEntry(const std::string& path);

// A reparse point whose tag is not given (Wine shows a host's symbolic link so) counts as a link.
bool IsLinkEntry(const TDirectoryEntry& entry);

// The first element of `path` (GBK), from the top down (the drive or share itself is not looked
// at), that is a link; empty when there is none. The search ends at the first element that does
// not exist.
std::string LinkOnPath(const std::string& path);

}  // namespace win32
