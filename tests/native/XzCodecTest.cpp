// pkgtool's method-2 codec: one xz stream per piece, written and read natively with liblzma.
// The decompressor module reads the same streams on Windows (tests/windows/modules).

#include <gtest/gtest.h>

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PackageTestSupport.h"
#include "XzCodec.h"
#include "format/FormatError.h"

namespace {

using format::Bytes;
using format::ByteView;

Bytes Decode(const Bytes& payload) {
  Bytes out;
  pkgtool::XzDecodePayload(ByteView(payload),
                           [&](ByteView piece) { out.insert(out.end(), piece.data, piece.data + piece.size); });
  return out;
}

// Incompressible bytes: the stream must fall back to stored LZMA2 chunks.
Bytes Noise(std::size_t size) { return format_test::NoiseBytes(size); }

TEST(XzCodec, PiecesRoundTripAsOneStreamEach) {
  const struct {
    const char* what;
    Bytes piece;
  } cases[] = {
      {"empty piece", Bytes()},
      {"one byte", Bytes{0x5C}},
      {"several LZMA2 chunks", format_test::PatternBytes(3 << 20, 3)},
      {"incompressible piece", Noise(256 << 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes payload = pkgtool::XzEncodePiece(ByteView(c.piece));
    // One .xz stream: header magic FD '7zXZ' 00 ... footer magic 'YZ'.
    ASSERT_GE(payload.size(), 32u);
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 6), std::string("\xFD" "7zXZ\0", 6));
    EXPECT_EQ(std::string(payload.end() - 2, payload.end()), "YZ");
    EXPECT_TRUE(Decode(payload) == c.piece);
  }
}

// The LZMA2 dictionary size recorded in the first block header of a stream written by
// XzEncodePiece: the size the decoder allocates.
std::uint32_t RecordedDictionary(const Bytes& payload) {
  constexpr std::size_t kStreamHeaderSize = 12;
  lzma_filter filters[LZMA_FILTERS_MAX + 1];
  lzma_block block{};
  block.version = 0;
  block.check = LZMA_CHECK_CRC32;
  block.filters = filters;
  block.header_size = lzma_block_header_size_decode(payload.at(kStreamHeaderSize));
  EXPECT_EQ(lzma_block_header_decode(&block, nullptr, payload.data() + kStreamHeaderSize), LZMA_OK);
  EXPECT_EQ(filters[0].id, LZMA_FILTER_LZMA2);
  const std::uint32_t size = static_cast<lzma_options_lzma*>(filters[0].options)->dict_size;
  for (std::size_t i = 0; filters[i].id != LZMA_VLI_UNKNOWN; ++i) std::free(filters[i].options);
  return size;
}

TEST(XzCodec, DictionaryCoversThePieceAndNoMore) {
  // LZMA2 records 2^n and 3 * 2^(n-1) byte sizes, from 4 KiB up; preset 6 would ask for 8 MiB.
  const struct {
    std::size_t pieceSize;
    std::uint32_t dictionary;
  } cases[] = {
      {1, 4096},                 // below the smallest size LZMA2 records
      {5000, 6144},
      {6145, 8192},              // one byte beyond 3 * 2^11
      {64 << 10, 64 << 10},      // exactly 2^16
      {(2 << 20) + 1, 3 << 20},  // a method-2 piece and one byte
      {5242880, 6 << 20},        // a method-1-sized piece
      {9 << 20, 8 << 20},        // beyond the preset's window: the preset's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieceSize);
    EXPECT_EQ(pkgtool::XzDictionaryFor(c.pieceSize), c.dictionary);
    const Bytes piece = format_test::PatternBytes(c.pieceSize, 7);
    const Bytes payload = pkgtool::XzEncodePiece(ByteView(piece));
    EXPECT_EQ(RecordedDictionary(payload), c.dictionary);
    EXPECT_TRUE(Decode(payload) == piece);
  }
}

TEST(XzCodec, IncompressiblePieceIsStoredUnderTheSmallestDictionary) {
  // A piece nothing in it matches needs no window to decode; one that compresses, even a little,
  // keeps the dictionary its size calls for.
  Bytes mixed = Noise(1 << 20);
  const Bytes text = format_test::PatternBytes(256 << 10, 4);
  std::copy(text.begin(), text.end(), mixed.begin());
  const struct {
    const char* what;
    Bytes piece;
    std::uint32_t dictionary;
  } cases[] = {
      {"random piece of 1 MiB", Noise(1 << 20), 4096},
      {"random whole piece", Noise(format::kModulePieceSize), 4096},
      {"a quarter compressible", mixed, 1 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes payload = pkgtool::XzEncodePiece(ByteView(c.piece));
    EXPECT_EQ(RecordedDictionary(payload), c.dictionary);
    EXPECT_TRUE(Decode(payload) == c.piece);
  }
}

TEST(XzCodec, DamagedPayloadIsAFormatError) {
  const Bytes piece = format_test::PatternBytes(300000, 5);
  const Bytes good = pkgtool::XzEncodePiece(ByteView(piece));
  Bytes flipped = good;
  flipped[flipped.size() / 2] ^= 0x20;
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"empty payload", Bytes()},
      {"not an xz stream", Bytes(piece.begin(), piece.begin() + 100)},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"byte flipped", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Decode(c.payload), format::FormatError);
  }
}

TEST(XzCodec, SinkErrorStopsDecoding) {
  // The chunk reader's sink throws once a file would grow beyond its size; the error must pass
  // and no more output may follow it.
  const Bytes payload = pkgtool::XzEncodePiece(ByteView(format_test::PatternBytes(1 << 20, 9)));
  int calls = 0;
  EXPECT_THROW(pkgtool::XzDecodePayload(ByteView(payload),
                                        [&](ByteView) {
                                          ++calls;
                                          throw format::FormatError("longer than the file");
                                        }),
               format::FormatError);
  EXPECT_EQ(calls, 1);
}

}  // namespace
