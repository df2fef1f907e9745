#include "ModulePrimer.h"

#include <algorithm>
#include <vector>

#include "ByteEntropy.h"
#include "HostFiles.h"
#include "PlatformFiles.h"
#include "PeResources.h"
#include "StubResources.h"
#include "format/FormatError.h"
#include "format/ModulePayload.h"

namespace pkgtool {

namespace {

namespace payload = format::module_payload;

// Below this much primed data a primer costs more room in the package than it saves.
constexpr std::uint64_t kPrimerMinimumData = 256 * 1024;
constexpr std::size_t kPrimerMinimumFiles = 16;
// A slice is at least this long: long enough for its byte statistics to tell text from noise.
constexpr std::size_t kMinimumSlice = 512;
// Random bytes measure close to 8 bits a byte (about 7.5 in 512 bytes); text, code and program
// images measure 4 to 6.5.
constexpr double kCompressibleBits = 7.0;

const ResourceId& PrimerType() {
  static const ResourceId type = ResourceId::Numbered(payload::kPrimerResourceType);
  return type;
}
const ResourceId& PrimerName() {
  static const ResourceId name = ResourceId::Named(payload::kPrimerResourceName);
  return name;
}

}  // namespace

bool IsPrimedFile(const BuildManifest& manifest, std::size_t index) {
  if (manifest.Sources[index].empty()) return false;
  const format::TCOMPILE_FILE_DATA& file = manifest.Settings.Files[index];
  if (format::IsUnpackedByTheLoader(file.FileType)) return false;
  return file.FileSize > 0 && static_cast<std::uint64_t>(file.FileSize) <= kPrimedFileLimit;
}

format::Bytes ChoosePrimer(const BuildManifest& manifest) {
  std::vector<std::size_t> primed;
  std::uint64_t primedBytes = 0;
  for (std::size_t i = 0; i < manifest.Sources.size(); ++i) {
    if (!IsPrimedFile(manifest, i)) continue;
    primed.push_back(i);
    primedBytes += static_cast<std::uint64_t>(manifest.Settings.Files[i].FileSize);
  }
  if (primed.size() < kPrimerMinimumFiles || primedBytes < kPrimerMinimumData) return {};

  // At most a sixteenth of what it primes, so that it stays small beside the files it serves.
  const std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(kPrimerCapacity, primedBytes / 16));
  const std::size_t slice = std::max(kMinimumSlice, capacity / primed.size());
  // Visits the files at even steps over the package, then the ones between, until the primer is
  // full: incompressible files (archives, pictures) are passed over, their neighbours taken.
  const std::size_t slices = std::max<std::size_t>(1, capacity / slice);
  const std::size_t step = std::max<std::size_t>(1, primed.size() / slices);
  format::Bytes primer;
  format::Bytes buffer(slice);
  for (std::size_t offset = 0; offset < step && primer.size() + kMinimumSlice <= capacity; ++offset) {
    for (std::size_t at = offset; at < primed.size() && primer.size() + kMinimumSlice <= capacity; at += step) {
      const std::size_t index = primed[at];
      const std::size_t take = std::min({slice, capacity - primer.size(),
                                         static_cast<std::size_t>(manifest.Settings.Files[index].FileSize)});
      if (take < kMinimumSlice) continue;
      FileSource source(manifest.Sources[index]);
      if (source.Size() < take) throw IoError(PathText(manifest.Sources[index]) + " changed its size while the package was built");
      source.ReadAt(0, buffer.data(), take);
      if (BitsPerByte(buffer.data(), take) >= kCompressibleBits) continue;
      primer.insert(primer.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(take));
    }
  }
  return primer;
}

bool ReadsPrimers(const format::Bytes& moduleImage) {
  try {
    return ReadImageResources(moduleImage).Find(PrimerType(), PrimerName()) != nullptr;
  } catch (const format::FormatError&) {
    return false;
  }
}

format::Bytes WithPrimer(const format::Bytes& moduleImage, const format::Bytes& primer) {
  ResourceTable resources = ReadImageResources(moduleImage);
  Resource carried;
  carried.Type = PrimerType();
  carried.Name = PrimerName();
  carried.Language = kNeutralLanguage;
  carried.Data = primer;
  resources.PutOnly(std::move(carried));
  return WriteImageResources(moduleImage, resources);
}

format::Bytes PrimerOf(const format::Bytes& moduleImage) {
  try {
    const ResourceTable resources = ReadImageResources(moduleImage);
    const Resource* carried = resources.Find(PrimerType(), PrimerName());
    return carried == nullptr ? format::Bytes() : carried->Data;
  } catch (const format::FormatError&) {
    return {};
  }
}

}  // namespace pkgtool
