#pragma once
// Stand-ins for SetFileInformationByHandle, put in its place through
// ReplaceSetFileInformationFunction, to show what setup does on systems and file systems that
// refuse parts of it. Each forwards what it does not refuse to the system's own function.

#include <windows.h>

#include "engine/WinFiles.h"

namespace engine_test {

// The error RefusesRename answers with, and the renames the stand-ins were asked for.
extern DWORD refusalError;
extern int renamesAsked;

// Cannot rename through a handle (a file system without it): fails with `refusalError`.
BOOL WINAPI RefusesRename(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);
// Cannot set times or attributes through a handle.
BOOL WINAPI RefusesBasicInfo(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);
// Windows' rule, which Wine (8.0) does not apply to renames: a read-only file cannot be replaced.
BOOL WINAPI RefusesReadOnlyTarget(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);
// Every replace is refused, whatever the destination's attributes (another user's file, say).
BOOL WINAPI RefusesEveryRename(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);

// Owns the swap: the system's function is back when it goes.
class SetterStandIns {
 public:
  SetterStandIns();
  ~SetterStandIns();
  SetterStandIns(const SetterStandIns&) = delete;
  SetterStandIns& operator=(const SetterStandIns&) = delete;
  // The system's function (null would mean this Wine lacks it).
  FileInformationSetter Real() const;
  // Puts `setter` in place (null: missing, as on Windows XP); resets the counters.
  void Use(FileInformationSetter setter, DWORD refusal = ERROR_NOT_SUPPORTED);
};

}  // namespace engine_test
