#pragma once
// How many compression threads a build runs. Each thread keeps two 5 MiB pieces of file data
// and their encoded chunks in memory, and the xz encoder (method 2) needs about 64 MiB of its
// own; so the default is one thread per processor, but no more than half of the memory that is
// free can hold.

#include <cstdint>

namespace pkgtool {

// The most --threads accepts.
constexpr unsigned kMaxThreads = 64;

// The memory one compression thread of `method` needs, in bytes (an estimate on the safe side).
std::uint64_t ThreadMemory(std::uint8_t method);

// The threads of a build without --threads: `processors` (at least 1), capped so that they
// take at most half of `availableMemory` (0: unknown, no cap), never fewer than 1.
unsigned DefaultThreadCount(unsigned processors, std::uint64_t availableMemory, std::uint8_t method);

}  // namespace pkgtool
