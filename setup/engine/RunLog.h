#pragma once
// The log of one run that an administrator asks for with "/LOG=file": UTF-8 text, one line per
// step, each line handed to Windows as soon as it is made, so that a run killed part way still
// leaves every line up to that point. Without an open log every call does nothing.
//
// Lines name files, keys, programs and outcomes, never data the package carries: registry
// value data, program parameters and the package's settings beyond its names stay out, since
// they may hold passwords. A setting is named by its key ("完成后，弹出网页链接"), a web address
// by its host at most (LogText.h).
//
// setup writes the log with administrator rights, often into a folder others may write
// (C:\Users\Public, a folder under C:\). So the file is never reached through a link: a link
// (symbolic link, junction or other reparse point) at its name or on the folders above it, or a
// file with further names (hard links), is refused before a byte is written, and the file is
// then created or emptied through the handle that was checked.

#include <string>

namespace runlog {

enum class TLogStart {
  Fresh,     // a new log: the file is created, or emptied when it exists
  Continue,  // the lines go after those already there (the disc handover's copy continues the
             // log of the process that handed over; that process continues it after the copy)
};

// Opens the log at `path` (GBK, a full path). Returns why it cannot be used (GBK, for the user,
// naming the file), or the empty text when it is open. A file this call created for a log it
// then refuses is deleted again; nothing else is changed.
std::string Open(const std::string& path, TLogStart start);
// The log last opened, opened again to continue it after Close; false when there was none or it
// cannot be used any more.
bool Reopen();
void Close();
bool IsOpen();
// One line: local date and time to the millisecond ("2024-06-01 12:00:00.123"), then the GBK
// text converted to UTF-8.
void Write(const std::string& gbkText);

}  // namespace runlog
