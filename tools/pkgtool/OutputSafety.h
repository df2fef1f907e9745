#pragma once
// A build never writes over what it reads: `-o app.json` would replace the manifest with the
// installer, `-o dist/app.exe` a file it packs.

#include <filesystem>
#include <stdexcept>

#include "Manifest.h"
#include "PackageBuilder.h"

namespace pkgtool {

// An output of the build that is one of its inputs; the message names both.
class OutputConflict : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws OutputConflict when a file the build writes (OUTPUT; in the disc form _Setup.dat, the
// stub's copy and the data volumes, and the volumes of an older build it removes) is the
// manifest, a Source, a module, the icon or the stub. Only files that exist can be inputs, so
// an output that does not exist yet is never one.
void CheckOutputsAgainstInputs(const std::filesystem::path& manifestFile, const BuildManifest& manifest,
                               const BuildOptions& options);

}  // namespace pkgtool
