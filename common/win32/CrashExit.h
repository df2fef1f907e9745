#pragma once
// A crash of setup or of the uninstaller ends with the program's own "failed" exit code, not with
// what Windows reports for a crashed process: 0xC0000005 for an access violation, whose low byte
// (5, all that a Unix parent of Wine sees) is a documented code of setup with another meaning, and
// 3 for a C++ exception nobody caught (abort), which is setup's "wrong command line".
//
// Install sets an unhandled-exception filter and a C++ terminate handler that write one line to
// the standard error output the starter gave the program (the exception's code and address, the
// exit code) and end the process with `exitCode` at once. They allocate nothing and run none of
// the program's own code: the heap, or a lock it holds, may be what broke.

namespace crashexit {

// `programName` (ASCII, kept, not copied) opens the line. Call once, first thing in the program.
void Install(unsigned exitCode, const char* programName);

}  // namespace crashexit
