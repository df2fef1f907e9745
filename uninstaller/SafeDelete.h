#pragma once
// Deleting the files and folders the log names without ever going through a link.
//
// Before anything is deleted, the item itself and every folder above it (below the drive or the
// share) are looked at as directory entries: a junction, a symbolic link or any other reparse point
// that stands for another name leaves the item alone, so a link put in place after the install
// cannot steer the deletion somewhere else. Reparse points that are not names for other places
// (cloud placeholders, deduplicated files) are ordinary items here.
//
// The deletion itself goes through what was checked: the item is opened as itself (never through
// a link) without letting others rename or delete it, the handle is checked again (not a link, and
// Windows reached it by the logged path, so no folder above became a link in between), and the
// item is deleted through that handle. (Windows XP lacks the functions for this; there the item is
// deleted by its path right after the checks.)

#include <functional>
#include <optional>
#include <string>

#include "Leftovers.h"
#include "win32/PathLinks.h"

// The first element of `path` that is a link (win32/PathLinks.h).
using win32::LinkOnPath;

// Deletes the file, clearing its read-only attribute first (and setting it back when the file
// stays). A file that is already gone counts as removed. Returns what stayed, or nothing.
std::optional<TLeftover> DeleteRecordedFile(const std::string& path);

// Removes the folder when it holds nothing; a folder that holds anything stays. A folder that is
// already gone counts as removed.
std::optional<TLeftover> RemoveEmptyFolder(const std::string& path);

// Whether `folder` exists and holds exactly one entry, named `name`.
bool FolderHoldsOnly(const std::string& folder, const std::string& name);

// Whether a file or folder of that path exists (a link counts, as itself).
bool PathExists(const std::string& path);

// For tests: called with an item's path after its handle has been checked and just before the
// item is deleted through it, where a swapped folder or item must no longer change what goes.
// An empty function removes the seam.
using TDeletionSeam = std::function<void(const std::string& path)>;
void SetDeletionSeam(TDeletionSeam seam);
