#pragma once
// What the run log ("/LOG=", engine/RunLog.h) may say of a value the package carries. The log
// names settings, files and keys, never a setting's value: a web address after the install may
// be "http://shop.example.com/welcome?licence=SECRET", a start page may carry a customer's key.

#include <string>
#include <string_view>

// A web address the package opens or sets (the web link after installing, the start page, a
// finish action's target) as the log shows it: its host alone ("shop.example.com"), without
// scheme, user name, password, port, path, query or fragment. A file path (a drive "X:\" or a
// share "\\") is a file, named as the log names files: it comes back unchanged. Text with no
// host gives "".
std::string AddressForLog(std::string_view address);
