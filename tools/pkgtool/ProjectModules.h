#pragma once
// The files every package carries besides the installed ones: decompressor, codec library,
// music player and uninstaller. By default they are the project's own Windows builds for the
// machine type of the stub (setup.exe) the package goes with.

#include <cstdint>
#include <filesystem>
#include <string>

namespace pkgtool {

enum class Machine : std::uint16_t { X86 = 0x014C, X64 = 0x8664 };

// The Machine field of a Windows program's PE header. Throws IoError when the file is not a
// PE image of one of the two machine types.
Machine ReadPeMachine(const std::filesystem::path& program);
std::string MachineName(Machine machine);

struct ModuleFiles {
  std::filesystem::path Decompressor;
  std::filesystem::path CodecLibrary;
  std::filesystem::path Player;
  std::filesystem::path Uninstaller;
};

// Which of the four files to look for (the others are named by the manifest).
struct ModuleNeeds {
  bool Decompressor = true;
  bool CodecLibrary = true;
  bool Player = true;
  bool Uninstaller = true;
};

// Finds the project's module builds in `modulesDir` (a Windows build's modules folder, such as
// build/win64/modules, or a kit's target folder) and checks that each is built for `machine`. Paths not needed stay
// empty. Throws IoError naming every needed file that is missing and where it was looked for.
ModuleFiles FindProjectModules(const std::filesystem::path& modulesDir, Machine machine, const ModuleNeeds& needs);

}  // namespace pkgtool
