#pragma once
// The log of one run that an administrator asks setup or the uninstaller for with "/LOG=file":
// UTF-8 text, one line per step, or one JSON object per line when the name ends with ".jsonl"
// (text/LogLine.h), each line handed to Windows as soon as it is made, so that a run killed part
// way still leaves every line up to that point. Without an open log every call does nothing.
//
// Lines name files, keys, programs and outcomes, never data the package carries: registry
// value data, program parameters and the package's settings beyond its names stay out, since
// they may hold passwords. A setting is named by its key ("完成后，弹出网页链接"), a web address
// by its host at most (setup's settings/LogText.h).
//
// Both programs write the log with administrator rights, often into a folder others may write
// (C:\Users\Public, a folder under C:\). So the file is never reached through a link: a link
// (symbolic link, junction or other reparse point) at its name or on the folders above it, or a
// file with further names (hard links), is refused before a byte is written, and the file is
// then created or emptied through the handle that was checked.
//
// The steps of the JSON form ("step"), with the outcomes each has ("outcome", empty where the
// text says all):
//   run          the run as a whole: how it was started, what it found, a cancelled run
//   package      what the package is (setup), the uninstall log read (uninstaller)
//   choices      the install folder, start-menu folder, shortcuts and components chosen
//   file         installed, skipped, failed (setup); removed, left (uninstaller)
//   folder       removed, left (uninstaller)
//   registry     done (setup: a key or value of the package, as far as Windows let it be made;
//                a value Windows refuses ends the run); removed, left (uninstaller)
//   shortcut     created, failed
//   program      started, ended: a file the package marks to run, a component program;
//                not-started, not-waited
//   trust        left-out: a file setup did not start, register or import, and why
//   uninstaller  written: the uninstaller and its log
//   upgrade      merged, not-merged: the earlier installation's uninstall log (setup)
//   undo         begun: the run's undo record; rolled-back, finished, incomplete, refused, busy:
//                a record replayed (a failed run's, or a killed run's at the next start)
//   entry        removed, left: the uninstall entry (uninstaller)
//   message      a message box's text, or the setting it came from (under /S the box is not
//                shown, its text is still logged)
//   finish       done, skipped: the finish actions, the web page, the restart
//   exit         the exit code, the run's last line (with "exitCode")

#include <string>

namespace runlog {

enum class TLogStart {
  Fresh,     // a new log: the file is created, or emptied when it exists
  Continue,  // the lines go after those already there (the disc handover's copy continues the
             // log of the process that handed over; that process continues it after the copy)
};

// Opens the log at `path` (GBK, a full path). Returns why it cannot be used (GBK, for the user,
// naming the file and `program`, the program that refuses it), or the empty text when it is
// open. A file this call created for a log it then refuses is deleted again; nothing else is
// changed.
std::string Open(const std::string& path, TLogStart start, const std::string& program = "安装程序");
// The log last opened, opened again to continue it after Close; false when there was none or it
// cannot be used any more.
bool Reopen();
void Close();
bool IsOpen();
// One line: local date and time, then the GBK text converted to UTF-8. `step` and `outcome` are
// ASCII words of the table above; `what` (GBK) the file, key or program, or empty.
void Step(const char* step, const std::string& what, const char* outcome, const std::string& gbkText);
// A line about the run as a whole (step "run").
void Write(const std::string& gbkText);
// The run's last line, with its exit code.
void Exit(int exitCode, const std::string& gbkText);

}  // namespace runlog
