#pragma once
// `pkgtool build`: writes a package from a manifest.
//
//   appended form  OUTPUT = stub | 16-byte lead-in | chunk data | zero padding | information
//                  block | trailer, the padding (0-7 bytes) making the file's length a multiple
//                  of 8 so that signing appends its certificate table right behind the trailer
//   resource form  OUTPUT = a copy of the stub whose resource "MEDIA" of the named type "RCDATA"
//                  holds the package (lead-in | chunk data | padding | information block |
//                  trailer, offsets counted from the package's own start)
//   disc form      OUTPUT/ = _Setup.dat (information block | trailer), Data_0001.dat, ...,
//                  and a copy of the stub, if one is given
//
// Files are read and compressed one 5 MiB piece at a time; independent pieces are compressed on
// several threads and written in order. Everything is written under temporary names and renamed
// once complete, so a failed build leaves no partial package behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "Manifest.h"
#include "ProjectModules.h"

namespace pkgtool {

// How far the file data has come, reported after each batch of pieces.
struct BuildProgress {
  std::uint64_t DoneBytes = 0, TotalBytes = 0;  // file data read and encoded
  std::size_t DoneFiles = 0, TotalFiles = 0;    // files with data (not folders)
  double Seconds = 0;                           // since the build started
};

struct BuildOptions {
  std::filesystem::path Output;
  std::optional<std::filesystem::path> Stub;
  bool Disc = false;
  bool Resource = false;                   // the resource form (needs Stub)
  std::uint64_t VolumeSize = 0;            // disc form: most bytes per data volume
  std::optional<std::uint8_t> Method;      // overrides the manifest's; default 1
  std::optional<std::filesystem::path> ModulesDir;  // where the project's module builds are
  std::optional<Machine> ModulesMachine;   // the machine they are for; default: the stub's
  unsigned Threads = 0;                    // 0: DefaultThreadCount (ThreadBudget.h)
  bool Quiet = false;                      // no progress line and no summary
  bool MakeDirs = false;                   // make the folders OUTPUT lies in when they are missing
  std::function<void(const BuildProgress&)> Progress;  // called on the building thread
};

struct BuildReport {
  std::uint64_t FileBytes = 0;    // file data read
  std::uint64_t StoredBytes = 0;  // chunk streams written
  std::uint32_t Volumes = 0;      // disc form
  double Seconds = 0;
};

// What the machine cannot give the build as asked (a compression thread that cannot start).
class BuildLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ManifestError, IoError, format::FormatError, BuildLimitError or Interrupted. A disc
// build removes data volumes numbered above its last one that an older build left in the folder.
// Without MakeDirs, a missing folder for OUTPUT is an IoError (the disc form makes OUTPUT itself,
// but not the folders above it).
BuildReport BuildPackage(const BuildManifest& manifest, const BuildOptions& options);

}  // namespace pkgtool
