// A file's blocks to a file on disk, for the loader (support files) and the install run alike:
// they differ only in where a block's volume comes from, which blocks outside disc mode count,
// the decoder and the progress they raise.
#include "engine/CustomInstallWizard.h"
#include "engine/SetupError.h"
#include "engine/WinFiles.h"

std::uint64_t TCustomInstallWizard::UnpackFileBlocks(std::uint32_t fileNo, std::uint64_t maxOutput,
                                                     const TBlockReading& reading, OutputFile& dest) {
  const bool discMode = reading.DiscMode;
  std::uint64_t written = 0;
  std::uint64_t chunkBytes = 0;  // decoded for the chunk being read
  const auto blocks = BlocksOf(fileNo);
  for (auto it = blocks.first; it != blocks.second; ++it) {
    const format::TPACKAGE_BLOCK& block = *it;
    format::ByteSource& source = discMode ? reading.OpenVolume(block.Volume) : *reading.Source;
    // Made for a block only: a file without blocks needs no known method.
    const format::ChunkReader reader(FTrailer.Method, reading.Decoder);
    try {
      written += reader.ExtractBlock(
          source, block.Offset, block.Length, maxOutput - written,
          [&](format::ByteView piece) {
            dest.Write(piece);
            chunkBytes += piece.size;
          },
          [&](std::uint64_t storedBytes) {
            if (reading.Progress) reading.Progress(storedBytes, chunkBytes);
            chunkBytes = 0;
          });
    } catch (const SetupError& error) {
      if (reading.ErrorPrefix.empty()) throw;
      throw SetupError(reading.ErrorPrefix + error.what());
    }
    if (!discMode && reading.FirstBlockOnly) break;
  }
  return written;
}
