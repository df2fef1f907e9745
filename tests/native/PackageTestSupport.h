#pragma once
// Builds small packages in memory for the format tests, the way pkgtool lays them out on disk.

#include <cstdint>
#include <string>
#include <vector>

#include "format/Bytes.h"
#include "format/PackageReader.h"

namespace format_test {

struct TestFile {
  std::uint32_t FileNo;
  format::Bytes Data;
};

// An appended package: `stub`, a 16-byte lead-in, the chunk streams of `files` (pieces of
// `pieceSize` bytes encoded by `method`), the information block and the trailer. `parts`
// supplies the settings and modules; its block table is computed.
format::Bytes BuildAppendedPackage(const std::vector<TestFile>& files, std::uint8_t method,
                                   format::PackageInfo parts = {}, const format::Bytes& stub = {},
                                   std::size_t pieceSize = 5242880);

// Deterministic bytes that compress moderately.
format::Bytes PatternBytes(std::size_t size, std::uint32_t seed = 1);

// Words from one small vocabulary, as the text files of one application share theirs: each file
// compresses better with another's words already in the dictionary.
format::Bytes WordBytes(std::size_t size, std::uint64_t seed);

// Deterministic random-looking bytes, which no codec can shrink.
format::Bytes NoiseBytes(std::size_t size, std::uint64_t seed = 0x9E3779B97F4A7C15u);

std::uint32_t U32At(const format::Bytes& bytes, std::size_t offset);

}  // namespace format_test
