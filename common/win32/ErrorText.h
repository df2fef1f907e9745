#pragma once
// Windows' own words for an error code, for the messages and logs of every program here.

#include <windows.h>

#include <string>

namespace win32 {

// The system's message for `error` in the user's language (GBK), without the line break and spaces
// it ends with; empty when Windows has none.
std::string WindowsMessage(DWORD error);
// The same, or "错误 <code>" when Windows has no message for it.
std::string SystemErrorText(DWORD error);

}  // namespace win32
