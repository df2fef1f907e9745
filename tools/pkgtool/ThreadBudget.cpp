#include "ThreadBudget.h"

#include <algorithm>

#include "XzCodec.h"
#include "format/ChunkStream.h"

namespace pkgtool {

std::uint64_t ThreadMemory(std::uint8_t method) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  // Two pieces of file data and two encoded chunks, which can be a little larger than their
  // pieces when the data does not compress.
  const std::uint64_t pieces = 2 * (format::kPieceSize + format::kPieceSize + format::kPieceSize / 8);
  // Method 2: a batch holds about one run of up to 16 pieces (32 MiB) a thread, their payloads up
  // to as large again, and each thread an encoder of about 100 MiB (8 MiB dictionary, binary-tree
  // match finder).
  if (format::IsMethod(method, format::ChunkMethod::Module)) return 2 * std::uint64_t{kModuleRunPieces} * format::kModulePieceSize + 100 * kMiB;
  return pieces + (format::IsMethod(method, format::ChunkMethod::Zlib) ? 1 * kMiB : 0);
}

unsigned DefaultThreadCount(unsigned processors, std::uint64_t availableMemory, std::uint8_t method) {
  unsigned threads = std::clamp(processors, 1u, kMaxThreads);
  if (availableMemory != 0) {
    const std::uint64_t affordable = availableMemory / 2 / ThreadMemory(method);
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, std::max<std::uint64_t>(affordable, 1)));
  }
  return threads;
}

}  // namespace pkgtool
