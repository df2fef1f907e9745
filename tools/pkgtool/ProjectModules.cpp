#include "ProjectModules.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "HostFiles.h"

namespace pkgtool {

namespace {

std::uint32_t Little(const unsigned char* at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// Where each module is looked for, relative to the modules folder; the first that exists wins.
struct ModuleCandidates {
  const char* what;
  std::vector<const char*> paths;
};

}  // namespace

Machine ReadPeMachine(const std::filesystem::path& program) {
  std::ifstream file(program, std::ios::binary);
  if (!file) throw IoError("cannot open " + PathText(program));
  unsigned char dos[64] = {};
  file.read(reinterpret_cast<char*>(dos), sizeof dos);
  if (file.gcount() != sizeof dos || dos[0] != 'M' || dos[1] != 'Z') {
    throw IoError(PathText(program) + " is not a Windows program (no MZ header)");
  }
  const std::uint32_t peOffset = Little(dos + 0x3C, 4);
  unsigned char pe[6] = {};
  file.seekg(static_cast<std::streamoff>(peOffset));
  file.read(reinterpret_cast<char*>(pe), sizeof pe);
  if (file.gcount() != sizeof pe || pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) {
    throw IoError(PathText(program) + " is not a Windows program (no PE header)");
  }
  const std::uint32_t machine = Little(pe + 4, 2);
  if (machine != static_cast<std::uint32_t>(Machine::X86) && machine != static_cast<std::uint32_t>(Machine::X64)) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(machine));
    throw IoError(PathText(program) + " is built for machine type " + text + ", neither x86 nor x64");
  }
  return static_cast<Machine>(machine);
}

std::string MachineName(Machine machine) { return machine == Machine::X86 ? "x86" : "x64"; }

ModuleFiles FindProjectModules(const std::filesystem::path& modulesDir, Machine machine, const ModuleNeeds& needs) {
  // The names the modules/ targets and the Windows dependency build produce, then the flat
  // layout of a kit's target folder.
  const ModuleCandidates candidates[] = {
      {"decompressor module", {"decompressor/unmxzip.dll", "unmxzip.dll"}},
      {"codec library", {"decompressor/liblzma-5.dll", "codec/liblzma-5.dll", "liblzma-5.dll"}},
      {"music player module", {"player/player.dll", "player.dll"}},
      {"uninstaller program", {"uninstaller/uninstall.exe", "../uninstaller/uninstall.exe", "uninstall.exe"}},
  };
  const bool needed[4] = {needs.Decompressor, needs.CodecLibrary, needs.Player, needs.Uninstaller};
  std::filesystem::path found[4];
  std::string missing;
  for (int i = 0; i < 4; ++i) {
    if (!needed[i]) continue;
    std::string tried;
    for (const char* relative : candidates[i].paths) {
      const std::filesystem::path path = modulesDir / relative;
      if (std::filesystem::is_regular_file(path)) {
        found[i] = path;
        break;
      }
      tried += (tried.empty() ? "" : ", ") + PathText(path);
    }
    if (found[i].empty()) missing += std::string("\n  the ") + candidates[i].what + " (looked for " + tried + ")";
  }
  if (!missing.empty()) {
    throw IoError("the project's " + MachineName(machine) + " modules are missing from " + PathText(modulesDir) +
                  ":" + missing + "\nbuild them, point --modules-dir or PKGTOOL_MODULES_DIR elsewhere, or name the"
                  " files in the manifest's \"Modules\"");
  }
  for (const std::filesystem::path& path : found) {
    if (!path.empty() && ReadPeMachine(path) != machine) {
      throw IoError(PathText(path) + " is built for " + MachineName(ReadPeMachine(path)) + " but the stub is " +
                    MachineName(machine));
    }
  }
  return ModuleFiles{found[0], found[1], found[2], found[3]};
}

}  // namespace pkgtool
