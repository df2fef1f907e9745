#pragma once
// What pkgtool needs from the file system and the process that differs between Linux and
// Windows; PlatformFiles.cpp is the one place with code for each. Text is UTF-8 throughout.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pkgtool {

// A path as UTF-8 text, for messages and the manifest.
std::string PathText(const std::filesystem::path& path);

// The path a UTF-8 text names (command-line arguments, manifest fields).
std::filesystem::path PathFromText(const std::string& utf8);

// A symbolic link, or on Windows any reparse point (junctions too): something a folder walk does
// not follow.
bool IsLinkOrJunction(const std::filesystem::path& path);

// The file of the running pkgtool program. Throws IoError.
std::filesystem::path OwnProgramFile();

// A number no other running process has, for temporary names.
unsigned long ProcessNumber();

// Memory free for a new task (Linux: MemAvailable; Windows: available physical memory), in
// bytes; 0 when it cannot be told.
std::uint64_t AvailableMemoryBytes();

// The command line as UTF-8 texts, program name left out. On Windows it comes from the wide
// command line, so names in any script survive.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Lets the console show UTF-8 output (Windows); nothing elsewhere.
void PrepareConsole();

// True when `stream` goes to a terminal or console (not a file or pipe).
bool IsTerminal(std::FILE* stream);

}  // namespace pkgtool
