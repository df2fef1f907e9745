// Reads the input as a program with an appended package, the way setup reads its own file: the
// certificate table of a signed program is looked for first (its PE headers and records are
// parsed), then trailer, information block, settings, and every block's chunks. An input that
// is no signed program is read whole, as a plain package stream. Anything but a FormatError (a
// crash, a leak, another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/ByteSource.h"
#include "format/ChunkStream.h"
#include "format/FormatError.h"
#include "format/PackageReader.h"
#include "format/SettingsBlock.h"
#include "format/SignedProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace format;
  try {
    const std::unique_ptr<ByteSource> stream = AppendedPackageStream(std::make_unique<MemorySource>(ByteView(data, size)));
    ByteSource& source = *stream;
    // A small limit keeps each run fast; the limit itself is what is being exercised.
    const auto package = ReadPackage(source, 4u << 20);
    if (!package) return 0;
    try {
      ParseSettingsBlock(ByteView(package->Settings));
    } catch (const FormatError&) {
    }
    // Method 2 gets a stand-in that passes the payload through, so its framing is read too.
    ChunkReader reader(package->Trailer.Method, [](ByteView payload, const PieceSink& sink) { sink(payload); });
    for (const TPACKAGE_BLOCK& block : package->Blocks) {
      try {
        reader.ExtractBlock(source, block.Offset, block.Length, 1u << 20, [](ByteView) {});
      } catch (const FormatError&) {
      }
    }
  } catch (const FormatError&) {
  }
  return 0;
}
