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
#include <unordered_set>

#include "Leftovers.h"
#include "win32/PathLinks.h"

// The first element of `path` that is a link (win32/PathLinks.h).
using win32::LinkOnPath;

// The folders above the items of one removal that were looked at and found to be no links, so
// that each is looked at once in the removal rather than once for every item in it. Only where
// the deletion checks its handle once more (Windows Vista and later), which sees a folder that
// became a link after its look; elsewhere every item's folders are looked at each time.
class TCheckedFolders {
 public:
  TCheckedFolders();
  bool Knows(const std::string& folder) const { return FActive && FFolders.count(folder) != 0; }
  void Add(const std::string& folder) {
    if (FActive) FFolders.insert(folder);
  }
  // A folder removed is no longer known: what stands at its name later is looked at anew.
  void Forget(const std::string& folder) { FFolders.erase(folder); }

 private:
  bool FActive;
  std::unordered_set<std::string> FFolders;
};

// LinkOnPath, with the folders `checked` knows passed over and those found to be no links added
// to it.
std::string LinkOnPath(const std::string& path, TCheckedFolders* checked);

// Deletes the file, clearing its read-only attribute first (and setting it back when the file
// stays). A file that is already gone counts as removed. Returns what stayed, or nothing.
std::optional<TLeftover> DeleteRecordedFile(const std::string& path, TCheckedFolders* checked = nullptr);

// Removes the folder when it holds nothing; a folder that holds anything stays. A folder that is
// already gone counts as removed.
std::optional<TLeftover> RemoveEmptyFolder(const std::string& path, TCheckedFolders* checked = nullptr);

// Whether `folder` exists and holds exactly one entry, named `name`.
bool FolderHoldsOnly(const std::string& folder, const std::string& name);

// Whether a file or folder of that path exists (a link counts, as itself).
bool PathExists(const std::string& path);

// For tests: called with an item's path after its handle has been checked and just before the
// item is deleted through it, where a swapped folder or item must no longer change what goes.
// An empty function removes the seam.
using TDeletionSeam = std::function<void(const std::string& path)>;
void SetDeletionSeam(TDeletionSeam seam);
