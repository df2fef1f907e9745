#pragma once
// Starting another program by its full path and waiting for it.
//
// The program is named separately from its command line (CreateProcessW's application name), so
// Windows never searches for it beside this program or in the current folder, and a path with
// blanks cannot be taken for a shorter program path.

#include <windows.h>

#include <functional>
#include <string>

#include "win32/Handles.h"

namespace win32 {

// The system folder as this program sees it (for a 32-bit program on 64-bit Windows, the
// redirected one) and the Windows folder; GBK, without trailing backslash; empty when Windows
// gives none.
std::string SystemFolder();
std::string WindowsFolder();

// Starts `application` (a full path, GBK) with `commandLine` as its whole command line, in the
// normal show state, inheriting no handles. Returns the process, or an invalid handle when
// Windows started nothing.
UniqueHandle StartProgram(const std::string& application, const std::string& commandLine);

// Dispatches the window messages waiting for this thread. A quit request is left in the queue
// for the message loop that owns it.
void PumpMessages();

// Waits for `process` in 10 ms steps, dispatching waiting window messages after each step, until
// it ends, `keepWaiting` (when given, asked after each step) says no, or `limitMs` milliseconds
// have passed (INFINITE: no limit). Returns whether the process has ended.
bool WaitForProgram(HANDLE process, DWORD limitMs, const std::function<bool()>& keepWaiting = nullptr);

}  // namespace win32
