#pragma once
// The primer of a method-2 package (format/ModulePayload.h): sample text from the package's small
// files, which their first pieces are compressed against, carried in the decompressor module's
// "PRIMER" resource.

#include "Manifest.h"
#include "format/Bytes.h"
#include "format/ChunkStream.h"

namespace pkgtool {

// Files of one piece at most are primed: each is compressed on its own, and what the primer
// spares them (a first occurrence of every word) is a large share of a small file.
constexpr std::size_t kPrimedFileLimit = format::kModulePieceSize;

// The most a primer holds. 64 KiB measured the best trade on 3,000 small text files: 16 KiB gave
// a third of its gain, 256 KiB a third more than it while the small files took twice as long to
// compress (the encoder indexes the whole primer for every primed file).
constexpr std::size_t kPrimerCapacity = 64 * 1024;

// Whether file `index` of the manifest is compressed against the primer when there is one: a
// file with data of at most kPrimedFileLimit bytes that the installer's loader does not unpack on
// its own (support files are unpacked chunk by chunk by a freshly loaded module).
bool IsPrimedFile(const BuildManifest& manifest, std::size_t index);

// The primer for the manifest's files: slices of the primed files' beginnings, taken from files
// spread evenly over the package and only where the bytes look compressible. Empty when too
// little would be primed for a primer to pay for itself.
format::Bytes ChoosePrimer(const BuildManifest& manifest);

// Whether `moduleImage` reads primers: it carries the (empty) "PRIMER" resource of its build.
// False for anything that is not a PE image.
bool ReadsPrimers(const format::Bytes& moduleImage);

// `moduleImage` with `primer` as its "PRIMER" resource. Throws format::FormatError when the
// image's resources cannot be rewritten.
format::Bytes WithPrimer(const format::Bytes& moduleImage, const format::Bytes& primer);

// The primer a package's decompressor module carries; empty when it carries none or is not a PE
// image.
format::Bytes PrimerOf(const format::Bytes& moduleImage);

}  // namespace pkgtool
