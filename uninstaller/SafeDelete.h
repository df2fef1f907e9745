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
// item is deleted through that handle. A file of a removal goes the same way from its folder's
// handle: the folder is opened and checked so once and held, and the file is opened by its name
// inside it, where no link above can lead elsewhere. (Windows XP lacks the functions for this;
// there the item is deleted by its path right after the checks.)

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "Leftovers.h"
#include "win32/Handles.h"
#include "win32/PathLinks.h"

// The first element of `path` that is a link (win32/PathLinks.h).
using win32::LinkOnPath;

// The folders above the items of one removal that were looked at and found to be no links, so
// that each is looked at once in the removal rather than once for every item in it. Only where
// the deletion checks its handle once more (Windows Vista and later), which sees a folder that
// became a link after its look; elsewhere every item's folders are looked at each time.
//
// It also holds the folder of the latest file deleted: opened as itself, checked as every item
// is (no link, reached by its logged path) and held so that no one can rename or delete it. The
// files of that folder are then opened by their names inside the held folder, which no link on
// the path above can redirect, instead of each by its whole path and each handle's path asked
// again (under Wine the slowest part of a deletion: 0.1 ms of every file's 0.2 ms).
class TCheckedFolders {
 public:
  TCheckedFolders();
  bool Knows(const std::string& folder) const { return FActive && FFolders.count(folder) != 0; }
  void Add(const std::string& folder) {
    if (FActive) FFolders.insert(folder);
  }
  // A folder removed is no longer known: what stands at its name later is looked at anew.
  void Forget(const std::string& folder) { FFolders.erase(folder); }

  // The held folder when it is `folder`, else none.
  HANDLE Held(const std::string& folder) const;
  // Holds `handle`, the checked folder `folder`, in place of the one held so far.
  void Hold(const std::string& folder, UniqueHandle handle);
  // Lets the held folder go (before folders are removed, and when the files are done).
  void Release();
  // Whether holding `folder` was tried and failed: its files then go by their paths.
  bool Refused(const std::string& folder) const { return !FRefusedPath.empty() && FRefusedPath == folder; }
  void Refuse(const std::string& folder) {
    Release();
    FRefusedPath = folder;
  }
  bool Active() const { return FActive; }

 private:
  bool FActive;
  std::unordered_set<std::string> FFolders;
  std::string FHeldPath;
  UniqueHandle FHeld;
  std::string FRefusedPath;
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
