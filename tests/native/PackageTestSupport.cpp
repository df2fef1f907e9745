#include "PackageTestSupport.h"

#include <algorithm>

#include "format/ChunkStream.h"
#include "format/LittleEndian.h"
#include "format/PackageLayout.h"

namespace format_test {

format::Bytes BuildAppendedPackage(const std::vector<TestFile>& files, std::uint8_t method,
                                   format::PackageInfo parts, const format::Bytes& stub, std::size_t pieceSize) {
  format::Bytes package = stub;
  package.resize(stub.size() + format::kLeadInSize, 0);
  auto layout = format::BlockTableBuilder::ForStream(package.size());
  for (const TestFile& file : files) {
    layout.BeginFile(file.FileNo);
    for (std::size_t at = 0; at < file.Data.size(); at += pieceSize) {
      std::size_t size = std::min(pieceSize, file.Data.size() - at);
      format::Bytes chunk = format::EncodeChunk(method, format::ByteView(file.Data.data() + at, size));
      layout.AddChunk(chunk.size());
      package.insert(package.end(), chunk.begin(), chunk.end());
    }
    layout.EndFile();
  }
  parts.Blocks = layout.Blocks();
  if (parts.Trailer.Marker == 0) parts.Trailer.Marker = format::kPackageMarker;
  parts.Trailer.Method = method;
  format::Bytes tail = format::WritePackageTail(parts, package.size());
  package.insert(package.end(), tail.begin(), tail.end());
  return package;
}

format::Bytes PatternBytes(std::size_t size, std::uint32_t seed) {
  format::Bytes bytes(size);
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    // Mostly a few letters, now and then noise: compressible, not trivially so.
    bytes[i] = (i % 64 < 48) ? static_cast<std::uint8_t>('a' + (state >> 16) % 4) : static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

format::Bytes WordBytes(std::size_t size, std::uint64_t seed) {
  static const char* const kVocabulary[] = {"install ", "folder ", "registry ", "shortcut ", "component ",
                                            "uninstall ", "version ", "setting ", "\r\n", "value ", "%s=%d "};
  constexpr std::size_t kWords = sizeof kVocabulary / sizeof kVocabulary[0];
  const format::Bytes noise = NoiseBytes(size, seed);
  format::Bytes text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    for (const char* c = kVocabulary[noise[i % noise.size()] % kWords]; *c != '\0'; ++c) {
      text.push_back(static_cast<std::uint8_t>(*c));
    }
  }
  text.resize(size);
  return text;
}

format::Bytes NoiseBytes(std::size_t size, std::uint64_t seed) {
  format::Bytes bytes(size);
  std::uint64_t state = seed;
  for (auto& byte : bytes) {
    // xorshift64
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<std::uint8_t>(state >> 32);
  }
  return bytes;
}

std::uint32_t U32At(const format::Bytes& bytes, std::size_t offset) { return format::LoadU32(bytes.data() + offset); }

}  // namespace format_test
