#pragma once
// What a build leaves behind when it is interrupted (Ctrl+C, SIGTERM, a closed console): nothing.
// Output under a temporary name and a folder made for the build are registered here while they
// exist; an interruption removes them before pkgtool ends.
//
// On Linux the signal handler removes the registered files at once (unlink, then rmdir of the
// folders, which goes only when they are empty) and ends the process by the same signal. On
// Windows the console handler only raises a flag; the build notices it at its next write and
// unwinds, and the owners of the files remove them on the way out.

#include <filesystem>
#include <stdexcept>

namespace pkgtool {

// The user interrupted the build.
class Interrupted : public std::runtime_error {
 public:
  Interrupted() : std::runtime_error("interrupted") {}
};

// Installs the handlers; call once, at the start of the program.
void RemoveOutputOnInterrupt();

// Registers a file or folder to remove on an interruption, until Forget is called for it.
void RemoveOnInterrupt(const std::filesystem::path& path);
void ForgetOnInterrupt(const std::filesystem::path& path);

// Throws Interrupted once an interruption was asked for (Windows; never on Linux, where the
// handler ends the process itself).
void ThrowIfInterrupted();

}  // namespace pkgtool
