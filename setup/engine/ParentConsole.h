#pragma once
// setup is a GUI program: it has no console of its own. A script that starts it from a console
// or with its error output redirected still deserves to read why a run was refused.

#include <string>

// Writes the GBK text as one line to the standard error output the starter gave setup, else to
// the console of the process that started it; does nothing when there is neither.
void WriteToParentConsole(const std::string& gbkText);
