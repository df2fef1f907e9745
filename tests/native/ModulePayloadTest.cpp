// pkgtool's method-2 payloads in the compact layout (format/ModulePayload.h): the bytes a run of
// pieces is written as, and the reader that decodes them in order, continued and primed pieces
// included.
// The decompressor module reads the same payloads on Windows (tests/windows/modules).

#include <gtest/gtest.h>

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "XzCodec.h"
#include "format/FormatError.h"
#include "format/ModulePayload.h"

namespace {

using format::Bytes;
using format::ByteView;
namespace layout = format::module_payload;

Bytes Noise(std::size_t size, std::uint64_t seed = 0x9E3779B97F4A7C15u) { return format_test::NoiseBytes(size, seed); }

// Noise from a small alphabet: compresses, but only a little, unless a window holds it already.
Bytes Letters(std::size_t size, std::uint64_t seed) {
  Bytes bytes = Noise(size, seed);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>('a' + byte % 16);
  return bytes;
}

std::vector<Bytes> EncodeRun(const std::vector<Bytes>& pieces) {
  std::vector<ByteView> views;
  for (const Bytes& piece : pieces) views.emplace_back(piece);
  return pkgtool::EncodeModuleRun(views);
}

// Decodes `payloads` in order through one decoder, as a file's chunks are read.
Bytes DecodeAll(const std::vector<Bytes>& payloads, format::PayloadDecoder decoder = pkgtool::MakeModulePayloadDecoder()) {
  Bytes out;
  for (const Bytes& payload : payloads) {
    decoder(ByteView(payload), [&](ByteView piece) { out.insert(out.end(), piece.data, piece.data + piece.size); });
  }
  return out;
}

Bytes Concatenated(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

std::uint32_t Crc32(const Bytes& data) { return lzma_crc32(data.data(), data.size(), 0); }

TEST(ModulePayload, RunIsWrittenInTheDocumentedLayout) {
  const Bytes text1 = format_test::PatternBytes(300000, 1);
  const Bytes text2 = format_test::PatternBytes(200000, 2);
  const Bytes noise = Noise(100000);
  const Bytes text3 = format_test::PatternBytes(50000, 3);
  const std::vector<Bytes> pieces = {text1, text2, noise, text3};
  const std::vector<Bytes> payloads = EncodeRun(pieces);
  ASSERT_EQ(payloads.size(), 4u);

  const struct {
    std::uint8_t kind;
    std::size_t header;
  } expected[] = {{layout::kFresh, 10}, {layout::kContinued, 13}, {layout::kStored, 9}, {layout::kFresh, 10}};
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes& payload = payloads[i];
    ASSERT_GT(payload.size(), expected[i].header);
    EXPECT_EQ(payload[0], expected[i].kind);
    EXPECT_EQ(format_test::U32At(payload, 1), pieces[i].size());
    EXPECT_EQ(format_test::U32At(payload, 5), Crc32(pieces[i]));
  }
  // The fresh pieces name the dictionary for the whole run (650,000 bytes: 768 KiB, property 15
  // = 3 * 2^18); the continued one names its predecessor's CRC-32.
  EXPECT_EQ(payloads[0][9], 15);
  EXPECT_EQ(layout::DictionarySizeOf(15), 3u << 18);
  EXPECT_EQ(payloads[3][9], 15);
  EXPECT_EQ(format_test::U32At(payloads[1], 9), Crc32(text1));
  // Stored: the header and the bytes as they are.
  EXPECT_EQ(payloads[2].size(), 9 + noise.size());
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), payloads[2].begin() + 9));
  // LZMA2 control bytes: a fresh piece begins with a chunk that resets the dictionary (0x01, or
  // 0xE0-0xFF), a continued one with a chunk that keeps it.
  auto resetsDictionary = [](std::uint8_t control) { return control == 0x01 || (control & 0xE0) == 0xE0; };
  EXPECT_TRUE(resetsDictionary(payloads[0][10]));
  EXPECT_TRUE(resetsDictionary(payloads[3][10]));
  EXPECT_FALSE(resetsDictionary(payloads[1][13]));

  EXPECT_EQ(DecodeAll(payloads), Concatenated(pieces));
}

TEST(ModulePayload, RunsDecodeToTheExactBytes) {
  const struct {
    const char* what;
    std::vector<Bytes> pieces;
  } cases[] = {
      {"one byte", {Bytes{0x5C}}},
      {"one empty piece", {Bytes()}},
      {"one noise piece", {Noise(70000)}},
      {"text pieces over several LZMA2 chunks", {format_test::PatternBytes(3 << 20, 4), format_test::PatternBytes(2 << 20, 5)}},
      {"noise between text", {format_test::PatternBytes(1 << 20, 6), Noise(1 << 20), Letters(1 << 20, 7), format_test::PatternBytes(1 << 20, 8)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeAll(EncodeRun(c.pieces)), Concatenated(c.pieces));
  }
}

// Random-looking pieces are stored without being tried; a piece with anything compressible in
// it, even a few KiB among noise, is compressed.
TEST(ModulePayload, OnlyPiecesThatLookRandomThroughoutAreStoredUntried) {
  const auto textInside = [](std::size_t at) {
    Bytes piece = Noise(1 << 20, 71);
    const Bytes text = Letters(6000, 72);
    std::copy(text.begin(), text.end(), piece.begin() + static_cast<std::ptrdiff_t>(at));
    return piece;
  };
  const struct {
    const char* what;
    Bytes piece;
    std::uint8_t kind;
  } cases[] = {
      {"noise", Noise(1 << 20, 73), layout::kStored},
      {"noise shorter than a window", Noise(3000, 74), layout::kStored},
      {"text at an odd place in noise", textInside(700001), layout::kFresh},
      {"text at the very end of noise", textInside((1 << 20) - 6000), layout::kFresh},
      {"noise from a small alphabet", Letters(1 << 20, 75), layout::kFresh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Bytes> payloads = EncodeRun({c.piece});
    EXPECT_EQ(payloads[0][0], c.kind);
    EXPECT_EQ(DecodeAll(payloads), c.piece);
  }
}

TEST(ModulePayload, ContinuedPieceReachesBackIntoItsPredecessor) {
  // The same bytes twice: the second piece is nearly all one match into the first.
  const Bytes letters = Letters(1 << 20, 11);
  const std::vector<Bytes> payloads = EncodeRun({letters, letters});
  ASSERT_EQ(payloads[1][0], layout::kContinued);
  EXPECT_LT(payloads[1].size(), payloads[0].size() / 100);
  EXPECT_EQ(DecodeAll(payloads), Concatenated({letters, letters}));
}

TEST(ModulePayload, ContinuedPieceWithoutItsPredecessorIsRefused) {
  const std::vector<Bytes> runA = EncodeRun({Letters(300000, 1), Letters(300000, 2), Letters(300000, 3)});
  const std::vector<Bytes> runB = EncodeRun({Letters(300000, 4), Letters(300000, 5)});
  Bytes damaged = runA[0];
  damaged[damaged.size() / 2] ^= 0x40;
  const struct {
    const char* what;
    std::vector<Bytes> before;  // decoded first, each must succeed
    Bytes next;
  } cases[] = {
      {"first call", {}, runA[1]},
      {"after another run's piece", {runB[0]}, runA[1]},
      {"skipping a piece", {runA[0]}, runA[2]},
      {"after a stored piece", {Bytes(EncodeRun({Noise(5000)})[0])}, runA[1]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const format::PayloadDecoder decoder = pkgtool::MakeModulePayloadDecoder();
    EXPECT_NO_THROW(DecodeAll(c.before, decoder));
    bool reached = false;
    EXPECT_THROW(decoder(ByteView(c.next), [&](ByteView) { reached = true; }), format::FormatError);
    EXPECT_FALSE(reached);
  }
  // A failed predecessor ends the chain too.
  const format::PayloadDecoder decoder = pkgtool::MakeModulePayloadDecoder();
  EXPECT_THROW(DecodeAll({damaged}, decoder), format::FormatError);
  EXPECT_THROW(DecodeAll({runA[1]}, decoder), format::FormatError);
}

TEST(ModulePayload, DamagedPayloadGivesNoDataAndAnError) {
  const Bytes text = format_test::PatternBytes(300000, 9);
  const std::vector<Bytes> run = EncodeRun({text, text});
  const Bytes fresh = run[0];
  const Bytes stored = EncodeRun({Noise(5000)})[0];
  auto changed = [](Bytes payload, std::size_t at, std::uint8_t value) {
    payload[at] = value;
    return payload;
  };
  auto cut = [](const Bytes& payload, std::size_t size) { return Bytes(payload.begin(), payload.begin() + size); };
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"empty", Bytes()},
      {"header cut short", cut(fresh, 8)},
      {"fresh header without its dictionary", cut(fresh, 9)},
      {"unknown kind", changed(fresh, 0, 0x07)},
      {"dictionary property beyond 40", changed(fresh, 9, 41)},
      {"dictionary beyond 64 MiB", changed(fresh, 9, 39)},
      {"fresh piece truncated", cut(fresh, fresh.size() - 1)},
      {"fresh piece with a byte more", [&] { Bytes b = fresh; b.push_back(0x05); return b; }()},
      {"size one more than decoded", changed(fresh, 1, static_cast<std::uint8_t>(fresh[1] + 1))},
      {"size one less than decoded", changed(fresh, 1, static_cast<std::uint8_t>(fresh[1] - 1))},
      {"size beyond any piece", changed(fresh, 4, 0x10)},
      {"CRC-32 wrong", changed(fresh, 5, static_cast<std::uint8_t>(fresh[5] ^ 1))},
      {"LZMA2 data flipped", changed(fresh, fresh.size() / 2, static_cast<std::uint8_t>(fresh[fresh.size() / 2] ^ 0x10))},
      {"stored piece truncated", cut(stored, stored.size() - 1)},
      {"stored byte flipped", changed(stored, 100, static_cast<std::uint8_t>(stored[100] ^ 1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool reached = false;
    EXPECT_THROW(pkgtool::MakeModulePayloadDecoder()(ByteView(c.payload), [&](ByteView) { reached = true; }),
                 format::FormatError);
    EXPECT_FALSE(reached);
  }
}


TEST(ModulePayload, PrimedPieceIsWrittenInTheDocumentedLayout) {
  const Bytes primerBytes = Letters(40000, 51);
  const pkgtool::ModulePrimer primer = pkgtool::PrimerFor(ByteView(primerBytes));
  // The piece repeats part of the primer, so the primer shows in its size.
  Bytes piece(primerBytes.begin() + 10000, primerBytes.begin() + 30000);
  const std::vector<Bytes> payloads = pkgtool::EncodeModuleRun({ByteView(piece), ByteView(piece)}, primer);
  ASSERT_EQ(payloads.size(), 2u);
  const Bytes& primed = payloads[0];
  ASSERT_GT(primed.size(), layout::kPrimedHeaderSize);
  EXPECT_EQ(primed[0], layout::kPrimed);
  EXPECT_EQ(format_test::U32At(primed, 1), piece.size());
  EXPECT_EQ(format_test::U32At(primed, 5), Crc32(piece));
  // The dictionary holds the primer and the run: 80,000 bytes make 96 KiB, property 9 = 3 * 2^15.
  EXPECT_EQ(primed[9], 9);
  EXPECT_EQ(layout::DictionarySizeOf(9), 3u << 15);
  EXPECT_EQ(format_test::U32At(primed, 10), Crc32(primerBytes));
  EXPECT_EQ(primer.Crc, Crc32(primerBytes));
  // The first chunk keeps the dictionary the primer filled (0xC0: new state and properties only).
  EXPECT_EQ(primed[14] & 0xE0, 0xC0);
  EXPECT_LT(primed.size(), 500u);
  // The piece after it continues the primed one.
  EXPECT_EQ(payloads[1][0], layout::kContinued);
  EXPECT_EQ(format_test::U32At(payloads[1], 9), Crc32(piece));
  EXPECT_EQ(DecodeAll(payloads, pkgtool::MakeModulePayloadDecoder(primerBytes)), Concatenated({piece, piece}));
}

TEST(ModulePayload, PrimedPieceDecodesOnlyWithItsPrimer) {
  const Bytes primerBytes = format_test::WordBytes(30000, 61);
  const Bytes text = format_test::WordBytes(20000, 62);
  const Bytes noise = Noise(3000, 63);
  const pkgtool::ModulePrimer primer = pkgtool::PrimerFor(ByteView(primerBytes));
  const Bytes primed = pkgtool::EncodeModuleRun({ByteView(text)}, primer)[0];
  ASSERT_EQ(primed[0], layout::kPrimed);
  // Noise stays stored, with or without a primer; no primer given, a piece is fresh.
  EXPECT_EQ(pkgtool::EncodeModuleRun({ByteView(noise)}, primer)[0][0], layout::kStored);
  EXPECT_EQ(pkgtool::EncodeModuleRun({ByteView(text)}, pkgtool::ModulePrimer())[0][0], layout::kFresh);
  EXPECT_EQ(DecodeAll({primed}, pkgtool::MakeModulePayloadDecoder(primerBytes)), text);

  Bytes otherPrimer = primerBytes;
  otherPrimer[100] ^= 1;
  const struct {
    const char* what;
    Bytes primer;  // the one the decoder's module carries
    Bytes payload;
  } cases[] = {
      {"module without a primer", {}, primed},
      {"module with another primer", otherPrimer, primed},
      {"primer CRC-32 in the payload changed", primerBytes, [&] { Bytes b = primed; b[11] ^= 0x20; return b; }()},
      {"primed header cut before its primer CRC-32", primerBytes, Bytes(primed.begin(), primed.begin() + 12)},
      {"primed piece truncated", primerBytes, Bytes(primed.begin(), primed.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool reached = false;
    EXPECT_THROW(pkgtool::MakeModulePayloadDecoder(c.primer)(ByteView(c.payload), [&](ByteView) { reached = true; }),
                 format::FormatError);
    EXPECT_FALSE(reached);
  }
}

TEST(ModulePayload, XzStreamsOfEarlierPackagesStillDecode) {
  const Bytes first = format_test::PatternBytes(400000, 12);
  const Bytes second = Noise(100000);
  const std::vector<Bytes> payloads = {pkgtool::XzEncodePiece(ByteView(first)), pkgtool::XzEncodePiece(ByteView(second))};
  EXPECT_EQ(DecodeAll(payloads), Concatenated({first, second}));
}

}  // namespace
