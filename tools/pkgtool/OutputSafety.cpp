#include "OutputSafety.h"

#include <string>
#include <system_error>
#include <vector>

#include "HostFiles.h"
#include "format/PackageLayout.h"
#include "text/GbkText.h"

namespace pkgtool {

namespace {

struct Input {
  std::filesystem::path Path;
  std::string What;
};

std::vector<Input> Inputs(const std::filesystem::path& manifestFile, const BuildManifest& manifest, const BuildOptions& options) {
  std::vector<Input> inputs = {{manifestFile, "the manifest"}};
  for (std::size_t i = 0; i < manifest.Sources.size(); ++i) {
    if (!manifest.Sources[i].empty()) inputs.push_back({manifest.Sources[i], "a file the build packs (" + manifest.FilePaths[i] + ")"});
  }
  const struct {
    const std::optional<std::filesystem::path>& module;
    const char* name;
  } modules[] = {{manifest.Decompressor, "Decompressor"}, {manifest.CodecLibrary, "CodecLibrary"},
                 {manifest.Player, "Player"}, {manifest.Uninstaller, "Uninstaller"}};
  for (const auto& m : modules) {
    if (m.module && !m.module->empty()) inputs.push_back({*m.module, std::string("the module /Modules/") + m.name});
  }
  if (manifest.Installer && manifest.Installer->Icon) inputs.push_back({*manifest.Installer->Icon, "the icon"});
  if (options.Stub) inputs.push_back({*options.Stub, "the stub"});
  return inputs;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// A name the disc form writes or removes in its folder.
bool IsDiscOutputName(const std::string& name, const BuildOptions& options) {
  if (gbk::EqualsIgnoreAsciiCase(name, format::kDiscPackageName)) return true;
  if (options.Stub && gbk::EqualsIgnoreAsciiCase(name, PathText(options.Stub->filename()))) return true;
  // Data_0001.dat ...
  return name.size() == 13 && gbk::EqualsIgnoreAsciiCase(name.substr(0, 5), "Data_") &&
         name.find_first_not_of("0123456789", 5) == 9 && gbk::EqualsIgnoreAsciiCase(name.substr(9), ".dat");
}

}  // namespace

void CheckOutputsAgainstInputs(const std::filesystem::path& manifestFile, const BuildManifest& manifest,
                               const BuildOptions& options) {
  const std::string output = PathText(options.Output);
  for (const Input& input : Inputs(manifestFile, manifest, options)) {
    if (options.Disc) {
      if (SameFile(input.Path.parent_path().empty() ? "." : input.Path.parent_path(), options.Output) &&
          IsDiscOutputName(PathText(input.Path.filename()), options)) {
        throw OutputConflict("-o " + output + ": the disc form writes " + PathText(input.Path.filename()) +
                             " there, which is " + input.What + " (" + PathText(input.Path) +
                             "); choose another folder");
      }
    } else if (SameFile(input.Path, options.Output)) {
      throw OutputConflict("-o " + output + " is " + input.What + ": the build would overwrite it; choose another output");
    }
  }
}

}  // namespace pkgtool
