#include "KitParts.h"

#include <system_error>

#include "HostFiles.h"

namespace pkgtool {

std::optional<Target> ParseTarget(const std::string& text) {
  if (text == "win32") return Target::Win32;
  if (text == "win64") return Target::Win64;
  return std::nullopt;
}

std::string TargetName(Target target) { return target == Target::Win32 ? "win32" : "win64"; }

Machine TargetMachine(Target target) { return target == Target::Win32 ? Machine::X86 : Machine::X64; }

Target TargetOfMachine(Machine machine) { return machine == Machine::X86 ? Target::Win32 : Target::Win64; }

TargetParts FindTargetParts(const std::filesystem::path& toolFolder, Target target) {
  const std::string name = TargetName(target);
  const std::filesystem::path kit = toolFolder.parent_path() / name;
  // tools/pkgtool inside a preset's build folder: three levels up is the folder of all presets.
  const std::filesystem::path build = toolFolder.parent_path().parent_path().parent_path() / name;
  const struct {
    std::filesystem::path folder;  // the target's folder, named when nothing is found
    TargetParts parts;
  } layouts[] = {
      {kit, {kit / "setup.exe", kit}},
      {build, {build / "setup" / "setup.exe", build / "modules"}},
  };
  std::string tried;
  for (const auto& layout : layouts) {
    std::error_code error;
    if (std::filesystem::is_regular_file(layout.parts.Stub, error) ||
        std::filesystem::is_directory(layout.parts.ModulesDir, error)) {
      return layout.parts;
    }
    tried += "\n  " + PathText(layout.folder.lexically_normal());
  }
  throw IoError("no " + name + " build found beside pkgtool; looked in:" + tried + "\nbuild the " + name +
                " preset (cmake --preset " + name + " && cmake --build --preset " + name +
                "), use the kit that scripts/kit makes, pick the other build with --target, or pass --stub and "
                "--modules-dir");
}

std::optional<std::filesystem::path> FindKitFile(const std::filesystem::path& toolFolder, const std::filesystem::path& name) {
  for (const std::filesystem::path& root : {toolFolder.parent_path(), toolFolder.parent_path().parent_path()}) {
    std::error_code error;
    const std::filesystem::path file = (root / name).lexically_normal();
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return std::nullopt;
}

}  // namespace pkgtool
