#pragma once
// The program's own folder inside the temporary folder.
//
// setup runs elevated and loads modules it wrote itself. Written straight into the user's
// temporary folder they could be swapped, between writing and loading, by another program of the
// same user. So they go into a fresh folder whose access list lets only Administrators and
// SYSTEM (and the current user when the program is not elevated) write, held open without delete
// sharing while the program runs so that it cannot be renamed or replaced, and removed with
// everything in it at the end.

#include <string>

#include "win32/Handles.h"

class TProtectedFolder {
 public:
  // Creates a new folder named by a GUID in the temporary folder. Throws SetupError when it
  // cannot be created.
  TProtectedFolder();
  // Closes the folder; it stays on disk unless Remove() was called.
  ~TProtectedFolder() = default;
  TProtectedFolder(const TProtectedFolder&) = delete;
  TProtectedFolder& operator=(const TProtectedFolder&) = delete;

  // The folder, ending with a backslash.
  const std::string& Path() const { return FPath; }
  // Deletes everything below the folder (never following links) and the folder itself.
  void Remove();

 private:
  std::string FPath;
  UniqueHandle FHandle;
};

// Deletes `folder` (a path ending with a backslash) with everything below it, never following
// links. With `now` false (a program may still run from it), and for whatever cannot go now,
// each item is named for deletion at the next start of Windows instead (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT, which needs administrator rights). Returns whether the folder is
// gone now.
bool RemoveFolderNowOrAtRestart(const std::string& folder, bool now);

// The work folder of this run, made on first use; removed by RemoveWorkFolder at program end.
const std::string& GetWorkDir();
void RemoveWorkFolder();

// The access list of a protected folder, in the SDDL form: full access for SYSTEM and
// Administrators, and for `userSid` when it is not empty; nothing inherited from above.
std::wstring ProtectedFolderAcl(const std::wstring& userSid);

// Whether this process runs with an elevated (administrator) token.
bool IsProcessElevated();

// ProtectedFolderAcl for this process: with its own account only when it is not elevated.
std::wstring ProtectedAclForThisProcess();
