#pragma once
// The texts pkgtool prints for --help and after a wrong command line: one for the tool, one per
// command. Every text ends with a newline.

#include <string>

namespace pkgtool {

// The tool's version, as --version prints it.
std::string VersionText();

// The overview of all commands.
const char* ToolUsage();

// The usage of one command ("build", "new", ...), or nullptr for a command pkgtool does not have.
const char* CommandUsage(const std::string& command);

}  // namespace pkgtool
