#pragma once
// Where the Windows parts of a package come from when the command line does not say: the stub
// (setup.exe) and the modules of a target, found relative to pkgtool's own file.
//
//   kit          KIT/bin/pkgtool             KIT/<target>/setup.exe, unmxzip.dll, liblzma-5.dll,
//                                            player.dll, uninstall.exe
//   build tree   BUILD/<preset>/tools/pkgtool/pkgtool
//                                            BUILD/<target>/setup/setup.exe,
//                                            BUILD/<target>/modules/..., BUILD/<target>/uninstaller/...
//
// <target> is win32 (the product) or win64; BUILD is the folder that holds the presets' build
// folders (build/ of the repository).

#include <filesystem>
#include <optional>
#include <string>

#include "ProjectModules.h"

namespace pkgtool {

enum class Target { Win32, Win64 };

// "win32" or "win64"; nullopt for any other text.
std::optional<Target> ParseTarget(const std::string& text);
std::string TargetName(Target target);
Machine TargetMachine(Target target);
Target TargetOfMachine(Machine machine);

struct TargetParts {
  std::filesystem::path Stub;        // setup.exe of the target
  std::filesystem::path ModulesDir;  // the folder FindProjectModules searches
};

// The target's parts in the kit or build tree that holds `toolFolder` (the folder of pkgtool's
// own file): the first layout that has the target's setup.exe or modules folder; the files in it
// may still be missing. Throws IoError naming every place looked at when there is neither.
TargetParts FindTargetParts(const std::filesystem::path& toolFolder, Target target);

// A file the kit ships beside bin/ (manifest.schema.json, languages/English.ini), in the kit or
// build tree that holds `toolFolder`: KIT/<name>, or BUILD/<preset>/<name>, which the build
// makes. nullopt when neither exists.
std::optional<std::filesystem::path> FindKitFile(const std::filesystem::path& toolFolder, const std::filesystem::path& name);

}  // namespace pkgtool
