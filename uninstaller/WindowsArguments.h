#pragma once
// The words of a command line as Windows' CommandLineToArgvW splits them, without loading the
// shell library for it: shell32 brings the window library with it, and under Wine a process that
// has that library keeps the session's desktop alive a second after it ends, which a silent
// uninstall would pay every time.
//
// The program's name comes first: up to the next double quote when it starts with one, else up
// to the first blank or tab; nothing in it is an escape. Then words are separated by blanks and
// tabs outside double quotes; 2n backslashes before a double quote give n backslashes and the
// quote opens or closes a quoted part, 2n+1 give n and a literal quote; other backslashes are
// literal; inside a quoted part two double quotes give one literal quote and end the part.

#include <string>
#include <vector>

std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& commandLine);
