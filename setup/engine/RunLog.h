#pragma once
// The log of one run that an administrator asks for with "/LOG=file": UTF-8 text, one line per
// step, each line handed to Windows as soon as it is made, so that a run killed part way still
// leaves every line up to that point. Without an open log every call does nothing.
//
// Lines name files, keys, programs and outcomes, never data the package carries: registry
// value data, program parameters and the package's settings beyond its names stay out, since
// they may hold passwords.

#include <string>

namespace runlog {

// Creates (or empties) the log file; false when it cannot be written. `path` is GBK.
bool Open(const std::string& path);
void Close();
bool IsOpen();
// One line: local date and time, then the GBK text converted to UTF-8.
void Write(const std::string& gbkText);

}  // namespace runlog
