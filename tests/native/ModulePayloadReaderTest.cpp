// The one method-2 reader that the decompressor module and pkgtool share
// (format/ModulePayloadReader.h): the status it gives for each damaged payload, and the
// continuation it leaves for the next one. Payloads are made by pkgtool's encoder; the reader is
// driven with liblzma linked in, as pkgtool drives it.

#include <gtest/gtest.h>

#include <lzma.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "XzCodec.h"
#include "format/ModulePayloadReader.h"

namespace {

using format::Bytes;
using format::ByteView;
namespace payload = format::module_payload;
using payload::Status;

const payload::CodecFunctions kCodec{&lzma_stream_decoder, &lzma_raw_decoder, &lzma_code, &lzma_end, &lzma_crc32};

// Noise from a small alphabet: compresses, so a piece of it is written fresh.
Bytes Letters(std::size_t size, std::uint64_t seed) {
  Bytes bytes = format_test::NoiseBytes(size, seed);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>('a' + byte % 16);
  return bytes;
}

std::vector<Bytes> EncodeRun(const std::vector<Bytes>& pieces, const pkgtool::ModulePrimer& primer = pkgtool::ModulePrimer()) {
  std::vector<ByteView> views;
  for (const Bytes& piece : pieces) views.emplace_back(piece);
  return pkgtool::EncodeModuleRun(views, primer);
}

std::uint8_t* GrowBytes(void* context, std::size_t atLeast, std::size_t, std::size_t& capacity) {
  Bytes& buffer = *static_cast<Bytes*>(context);
  if (buffer.size() < atLeast) buffer.resize(atLeast);
  capacity = buffer.size();
  return buffer.data();
}

// One decoder state and its continuation, as a module keeps them from call to call.
class Reader {
 public:
  explicit Reader(const Bytes& primer = Bytes()) : primerBytes_(primer) {
    primer_.Data = primerBytes_.data();
    primer_.Size = static_cast<std::uint32_t>(primerBytes_.size());
    primer_.Crc = primerBytes_.empty() ? 0 : lzma_crc32(primerBytes_.data(), primerBytes_.size(), 0);
  }
  ~Reader() { lzma_end(&stream_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  payload::Decoded Decode(const Bytes& bytes) {
    return payload::DecodePayload(kCodec, &stream_, chain_, primer_, bytes.data(), bytes.size(),
                                  payload::PieceBuffer{&GrowBytes, &buffer_});
  }
  Status StatusOf(const Bytes& bytes) { return Decode(bytes).Result; }
  const payload::Continuation& Chain() const { return chain_; }

 private:
  const Bytes primerBytes_;
  payload::Primer primer_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  payload::Continuation chain_;
  Bytes buffer_;
};

Bytes Changed(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}
Bytes Flipped(Bytes bytes, std::size_t at, std::uint8_t mask) {
  bytes[at] ^= mask;
  return bytes;
}
Bytes Cut(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)); }
Bytes Extended(Bytes bytes, std::uint8_t extra) {
  bytes.push_back(extra);
  return bytes;
}

TEST(ModulePayloadReader, EachDamagedPayloadHasItsStatus) {
  const Bytes text = format_test::PatternBytes(300000, 9);
  const std::vector<Bytes> run = EncodeRun({text, text});
  const Bytes& fresh = run[0];
  const Bytes& continued = run[1];
  const Bytes stored = EncodeRun({format_test::NoiseBytes(5000, 42)})[0];
  const Bytes xz = pkgtool::XzEncodePiece(ByteView(text));
  ASSERT_EQ(fresh[0], payload::kFresh);
  ASSERT_EQ(continued[0], payload::kContinued);
  ASSERT_EQ(stored[0], payload::kStored);
  const struct {
    const char* what;
    Bytes payload;
    Status status;
  } cases[] = {
      {"empty", Bytes(), Status::kHeaderCutShort},
      {"header cut short", Cut(fresh, 8), Status::kHeaderCutShort},
      {"fresh header without its dictionary", Cut(fresh, 9), Status::kKindHeaderCutShort},
      {"continued header without its predecessor's CRC-32", Cut(continued, 12), Status::kKindHeaderCutShort},
      {"unknown kind", Changed(fresh, 0, 0x07), Status::kUnknownKind},
      {"kind zero", Changed(fresh, 0, 0x00), Status::kUnknownKind},
      {"dictionary property beyond 40", Changed(fresh, 9, 41), Status::kUnusableDictionary},
      {"dictionary beyond 64 MiB", Changed(fresh, 9, 39), Status::kUnusableDictionary},
      {"size beyond any piece", Changed(fresh, 4, 0x10), Status::kPieceTooLarge},
      {"fresh piece truncated", Cut(fresh, fresh.size() - 1), Status::kChunksDoNotSpan},
      {"fresh piece cut in half", Cut(fresh, fresh.size() / 2), Status::kChunksDoNotSpan},
      {"fresh piece with a byte more", Extended(fresh, 0x05), Status::kChunksDoNotSpan},
      {"size one more than decoded", Changed(fresh, 1, static_cast<std::uint8_t>(fresh[1] + 1)), Status::kChunksDoNotSpan},
      {"size one less than decoded", Changed(fresh, 1, static_cast<std::uint8_t>(fresh[1] - 1)), Status::kChunksDoNotSpan},
      {"CRC-32 wrong", Flipped(fresh, 5, 0x01), Status::kCrcMismatch},
      {"continued piece as the first call", continued, Status::kNotContinuing},
      {"stored piece truncated", Cut(stored, stored.size() - 1), Status::kStoredSizeMismatch},
      {"stored piece with a byte more", Extended(stored, 0x00), Status::kStoredSizeMismatch},
      {"stored byte flipped", Flipped(stored, 100, 0x01), Status::kCrcMismatch},
      {"xz stream truncated", Cut(xz, xz.size() - 1), Status::kXzTruncated},
      {"xz stream cut after its magic", Cut(xz, 6), Status::kXzTruncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader reader;
    const payload::Decoded decoded = reader.Decode(c.payload);
    EXPECT_EQ(static_cast<int>(decoded.Result), static_cast<int>(c.status));
    EXPECT_EQ(decoded.Data, nullptr);
    EXPECT_FALSE(reader.Chain().Possible);
  }
  // Damage inside the compressed data is found by liblzma or by the CRC-32, whichever sees it.
  for (const Bytes& damaged : {Flipped(fresh, fresh.size() / 2, 0x10), Flipped(xz, xz.size() / 2, 0x10)}) {
    Reader reader;
    const Status status = reader.StatusOf(damaged);
    EXPECT_TRUE(status == Status::kDamaged || status == Status::kCrcMismatch) << static_cast<int>(status);
  }
}

TEST(ModulePayloadReader, PrimedPieceNeedsTheModulesOwnPrimer) {
  const Bytes primer = format_test::WordBytes(30000, 61);
  const Bytes text = format_test::WordBytes(20000, 62);
  const Bytes primed = EncodeRun({text}, pkgtool::PrimerFor(ByteView(primer)))[0];
  ASSERT_EQ(primed[0], payload::kPrimed);
  const struct {
    const char* what;
    Bytes carried;  // the primer the module carries
    Bytes payload;
    Status status;
  } cases[] = {
      {"its own primer", primer, primed, Status::kDecoded},
      {"module without a primer", Bytes(), primed, Status::kNoPrimer},
      {"module with another primer", Flipped(primer, 100, 0x01), primed, Status::kOtherPrimer},
      {"primer CRC-32 in the payload changed", primer, Flipped(primed, 11, 0x20), Status::kOtherPrimer},
      {"header cut before its primer CRC-32", primer, Cut(primed, 12), Status::kKindHeaderCutShort},
      {"primed piece truncated", primer, Cut(primed, primed.size() - 1), Status::kChunksDoNotSpan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader reader(c.carried);
    EXPECT_EQ(static_cast<int>(reader.StatusOf(c.payload)), static_cast<int>(c.status));
  }
}

// What each form leaves for the piece after it: only a compact LZMA2 piece decoded whole may be
// continued, and only by the piece that names its CRC-32.
TEST(ModulePayloadReader, ContinuationFollowsOnlyAPieceDecodedWhole) {
  const std::vector<Bytes> runA = EncodeRun({Letters(300000, 1), Letters(300000, 2), Letters(300000, 3)});
  const std::vector<Bytes> runB = EncodeRun({Letters(300000, 4), Letters(300000, 5)});
  const Bytes stored = EncodeRun({format_test::NoiseBytes(5000, 6)})[0];
  const Bytes xz = pkgtool::XzEncodePiece(ByteView(Letters(1000, 7)));
  const struct {
    const char* what;
    std::vector<Bytes> before;  // decoded first, each must decode
    Status status;              // of runA[1] after them
  } cases[] = {
      {"right after its predecessor", {runA[0]}, Status::kDecoded},
      {"first call", {}, Status::kNotContinuing},
      {"after another run's piece", {runB[0]}, Status::kNotContinuing},
      {"after the piece after it", {runA[0], runA[1]}, Status::kNotContinuing},
      {"after a stored piece", {runA[0], stored}, Status::kNotContinuing},
      {"after an xz stream", {runA[0], xz}, Status::kNotContinuing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader reader;
    for (const Bytes& before : c.before) ASSERT_EQ(static_cast<int>(reader.StatusOf(before)), static_cast<int>(Status::kDecoded));
    EXPECT_EQ(static_cast<int>(reader.StatusOf(runA[1])), static_cast<int>(c.status));
  }
  // A failed predecessor ends the chain too.
  Reader reader;
  ASSERT_EQ(static_cast<int>(reader.StatusOf(runA[0])), static_cast<int>(Status::kDecoded));
  EXPECT_TRUE(reader.Chain().Possible);
  EXPECT_NE(static_cast<int>(reader.StatusOf(Flipped(runA[1], 5, 0x01))), static_cast<int>(Status::kDecoded));
  EXPECT_FALSE(reader.Chain().Possible);
  EXPECT_EQ(static_cast<int>(reader.StatusOf(runA[1])), static_cast<int>(Status::kNotContinuing));
}

TEST(ModulePayloadReader, DecodedPieceIsExactlyTheBytesWritten) {
  const Bytes text = format_test::PatternBytes(200000, 3);
  Bytes xzWithTail = pkgtool::XzEncodePiece(ByteView(text));
  xzWithTail.insert(xzWithTail.end(), {0, 0, 0, 0, 'x'});  // bytes after the stream are ignored
  // | 01 | size 9 | CRC-32 of "123456789" (CBF43926) | the bytes |
  const Bytes byHand = {0x01, 9, 0, 0, 0, 0x26, 0x39, 0xF4, 0xCB, '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  const struct {
    const char* what;
    Bytes payload;
    Bytes piece;
  } cases[] = {
      {"fresh", EncodeRun({text})[0], text},
      {"stored, written by hand", byHand, Bytes(byHand.begin() + 9, byHand.end())},
      {"empty", EncodeRun({Bytes()})[0], Bytes()},
      {"xz stream with bytes after it", xzWithTail, text},
      {"empty xz stream", pkgtool::XzEncodePiece(ByteView()), Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reader reader;
    const payload::Decoded decoded = reader.Decode(c.payload);
    ASSERT_EQ(static_cast<int>(decoded.Result), static_cast<int>(Status::kDecoded));
    ASSERT_NE(decoded.Data, nullptr);
    EXPECT_EQ(Bytes(decoded.Data, decoded.Data + decoded.Size), c.piece);
  }
}

TEST(ModulePayloadReader, PieceOverTheLimitIsRefused) {
  const Bytes overLimit(payload::kMaxPiece + 1, 0);
  Reader reader;
  EXPECT_EQ(static_cast<int>(reader.StatusOf(pkgtool::XzEncodePiece(ByteView(overLimit)))), static_cast<int>(Status::kPieceTooLarge));
}

TEST(ModulePayloadReader, NoRoomForThePieceIsOutOfMemory) {
  const Bytes text = format_test::PatternBytes(10000, 4);
  const auto refuse = [](void*, std::size_t, std::size_t, std::size_t&) -> std::uint8_t* { return nullptr; };
  for (const Bytes& bytes : {EncodeRun({text})[0], pkgtool::XzEncodePiece(ByteView(text))}) {
    lzma_stream stream = LZMA_STREAM_INIT;
    payload::Continuation chain;
    const payload::Decoded decoded = payload::DecodePayload(kCodec, &stream, chain, payload::Primer(), bytes.data(),
                                                            bytes.size(), payload::PieceBuffer{refuse, nullptr});
    lzma_end(&stream);
    EXPECT_EQ(static_cast<int>(decoded.Result), static_cast<int>(Status::kOutOfMemory));
    EXPECT_FALSE(chain.Possible);
  }
}

}  // namespace
