#include "XzCodec.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "ByteEntropy.h"
#include "format/FormatError.h"
#include "format/ModulePayloadReader.h"

namespace pkgtool {

namespace {

constexpr std::uint32_t kPreset = 6;

// The decoder allocates the dictionary the stream header names but touches only as much of it as
// it decodes, so a window as large as the piece costs it nothing more than the piece, and one
// larger finds nothing more. LZMA2 records sizes of 2^n and 3 * 2^(n-1) bytes: the smallest of
// those that holds the piece, from 4 KiB, at most the preset's.
std::uint32_t DictionaryFor(std::size_t pieceSize, std::uint32_t presetSize) {
  if (pieceSize >= presetSize) return presetSize;
  std::uint64_t power = LZMA_DICT_SIZE_MIN;
  while (power < pieceSize && power + power / 2 < pieceSize) power *= 2;
  const std::uint64_t size = power >= pieceSize ? power : power + power / 2;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, presetSize));
}

// One xz stream of `piece`: LZMA2 at `preset` with a dictionary of `dictionarySize` bytes.
format::Bytes Encode(format::ByteView piece, std::uint32_t preset, std::uint32_t dictionarySize) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, preset)) throw format::FormatError("xz: preset " + std::to_string(preset) + " is unknown");
  options.dict_size = dictionarySize;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  format::Bytes out(lzma_stream_buffer_bound(piece.size));
  std::size_t written = 0;
  const lzma_ret result = lzma_stream_buffer_encode(const_cast<lzma_filter*>(filters), LZMA_CHECK_CRC32, nullptr,
                                                    piece.data, piece.size, out.data(), &written, out.size());
  if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
  if (result != LZMA_OK) throw format::FormatError("xz: compression failed (liblzma error " + std::to_string(result) + ")");
  out.resize(written);
  return out;
}

namespace payload = format::module_payload;

// Whether LZMA2 would only store `piece`: every 4 KiB of it spreads its bytes evenly over all
// values, as random data and data compressed already (archives, pictures, media) do. LZMA2
// encodes such data at about 2 MB/s only to store it; one window that looks like anything else
// (text, code, a table) has the whole piece compressed. Pieces under a window are compressed.
bool LooksIncompressible(format::ByteView piece) {
  constexpr std::size_t kWindow = 4096;
  // Random bytes measure 7.95 in 4 KiB, deflate and JPEG data 7.9 to 7.97, program code about 6.
  constexpr double kRandomBits = 7.9;
  if (piece.size < kWindow) return false;
  for (std::size_t at = 0; at < piece.size; at += kWindow) {
    // The last window ends with the piece, overlapping the one before it.
    const std::size_t start = std::min(at, piece.size - kWindow);
    if (BitsPerByte(piece.data + start, kWindow) < kRandomBits) return false;
  }
  return true;
}

// One raw LZMA2 encoder whose dictionary carries over from piece to piece until Restart.
class RunEncoder {
 public:
  explicit RunEncoder(std::uint32_t dictionarySize) {
    if (lzma_lzma_preset(&options_, kPreset)) throw format::FormatError("xz: preset " + std::to_string(kPreset) + " is unknown");
    options_.dict_size = dictionarySize;
    // The payloads are mostly text: literals predicted from the four bytes before them and no
    // position alignment measured smallest on such data, and cost nothing elsewhere.
    options_.lc = 4;
    options_.lp = 0;
    options_.pb = 0;
    // Hash chains searched 8 deep instead of the preset's binary trees: on 32 MiB of log text
    // 13.8 s instead of 22.6 s for 1.9 % more bytes, and the primer, which the encoder indexes
    // for every small file, costs a fifth less.
    options_.mf = LZMA_MF_HC4;
    options_.depth = 8;
  }
  ~RunEncoder() { lzma_end(&stream_); }
  RunEncoder(const RunEncoder&) = delete;
  RunEncoder& operator=(const RunEncoder&) = delete;

  // The next piece starts with an empty dictionary, or one that holds `primer` (copied by the
  // encoder when it starts).
  void Restart(format::ByteView primer = format::ByteView()) {
    started_ = false;
    options_.preset_dict = primer.size == 0 ? nullptr : primer.data;
    options_.preset_dict_size = static_cast<std::uint32_t>(primer.size);
  }

  // The LZMA2 chunks of `piece`, flushed so that they decode completely on their own input.
  format::Bytes Encode(format::ByteView piece) {
    if (!started_) {
      const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options_}, {LZMA_VLI_UNKNOWN, nullptr}};
      const lzma_ret result = lzma_raw_encoder(&stream_, filters);
      if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
      if (result != LZMA_OK) throw format::FormatError("xz: cannot start the encoder (liblzma error " + std::to_string(result) + ")");
      started_ = true;
    }
    format::Bytes out(piece.size + piece.size / 16 + 1024);
    std::size_t written = 0;
    stream_.next_in = piece.data;
    stream_.avail_in = piece.size;
    for (;;) {
      if (written == out.size()) out.resize(out.size() * 2);
      stream_.next_out = out.data() + written;
      stream_.avail_out = out.size() - written;
      const lzma_ret result = lzma_code(&stream_, LZMA_SYNC_FLUSH);
      written = out.size() - stream_.avail_out;
      if (result == LZMA_STREAM_END) break;  // flushed
      if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
      if (result != LZMA_OK) throw format::FormatError("xz: compression failed (liblzma error " + std::to_string(result) + ")");
    }
    out.resize(written);
    return out;
  }

 private:
  lzma_options_lzma options_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool started_ = false;
};

std::uint8_t DictionaryProperty(std::uint32_t dictionarySize) {
  for (std::uint8_t property = 0; property < 40; ++property) {
    if (payload::DictionarySizeOf(property) >= dictionarySize) return property;
  }
  throw format::FormatError("xz: no dictionary property for " + std::to_string(dictionarySize) + " bytes");
}

void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Crc32Of(format::ByteView data) { return lzma_crc32(data.data, data.size, 0); }

// The common header of a payload of `kind` holding `piece`.
format::Bytes Header(std::uint8_t kind, format::ByteView piece, std::uint32_t crc) {
  format::Bytes header(payload::kCommonHeaderSize);
  header[0] = kind;
  PutLe32(header.data() + 1, static_cast<std::uint32_t>(piece.size));
  PutLe32(header.data() + 5, crc);
  return header;
}

// liblzma as pkgtool links it, for the shared payload reader.
const payload::CodecFunctions kLinkedCodec{&lzma_stream_decoder, &lzma_raw_decoder, &lzma_code, &lzma_end, &lzma_crc32};

// The shared reader's room for a piece: one buffer, reused from piece to piece.
std::uint8_t* Reserve(void* context, std::size_t atLeast, std::size_t, std::size_t& capacity) {
  format::Bytes& buffer = *static_cast<format::Bytes*>(context);
  try {
    if (buffer.size() < atLeast) buffer.resize(atLeast);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  capacity = buffer.size();
  return buffer.data();
}

// The error for a payload the shared reader refused, naming what was wrong with it.
[[noreturn]] void ThrowRefused(const payload::Decoded& refused, format::ByteView data) {
  using payload::Status;
  const bool xz = payload::IsXzStream(data.data, data.size);
  // The header's fields, where the status says they were read.
  const auto size = [&] { return std::to_string(payload::ReadLe32(data.data + 1)); };
  const std::string codecError = "liblzma error " + std::to_string(refused.CodecResult);
  switch (refused.Result) {
    case Status::kOutOfMemory:
      throw std::bad_alloc();
    case Status::kDecoderNotStarted:
      throw format::FormatError("xz: cannot start the decoder (" + codecError + ")");
    case Status::kXzTruncated:
      throw format::FormatError("xz payload ends early (truncated)");
    case Status::kPieceTooLarge:
      if (xz) throw format::FormatError("xz payload decodes to more than a piece may hold");
      throw format::FormatError("method-2 payload names a piece of " + size() + " bytes, more than a piece may hold");
    case Status::kDamaged:
      throw format::FormatError(std::string(xz ? "xz" : "method-2") + " payload is damaged (" + codecError + ")");
    case Status::kHeaderCutShort:
      throw format::FormatError("method-2 payload of " + std::to_string(data.size) + " bytes is too short for its header");
    case Status::kKindHeaderCutShort:
      throw format::FormatError("method-2 payload ends inside its header");
    case Status::kUnknownKind:
      throw format::FormatError("method-2 payload of unknown kind " + std::to_string(data.data[0]));
    case Status::kStoredSizeMismatch:
      throw format::FormatError("stored method-2 payload holds " + std::to_string(data.size - payload::kCommonHeaderSize) + " bytes, not the " + size() + " its header names");
    case Status::kUnusableDictionary:
      throw format::FormatError("method-2 payload names an unusable dictionary (property " + std::to_string(data.data[payload::kCommonHeaderSize]) + ")");
    case Status::kNoPrimer:
      throw format::FormatError("method-2 payload is primed, but the package's decompressor module carries no primer");
    case Status::kOtherPrimer:
      throw format::FormatError("method-2 payload is primed with another primer than the one the package's decompressor module carries");
    case Status::kNotContinuing:
      throw format::FormatError("method-2 payload continues a piece that was not decoded just before it");
    case Status::kChunksDoNotSpan:
      throw format::FormatError("method-2 payload is damaged or cut short (its LZMA2 chunks do not make up the " + size() + " bytes its header names)");
    case Status::kDecodesToMore:
      throw format::FormatError("method-2 payload decodes to more than the " + size() + " bytes its header names");
    case Status::kEndsEarly:
      throw format::FormatError("method-2 payload ends early (truncated): " + std::to_string(refused.Size) + " of " + size() + " bytes");
    case Status::kDataAfterPiece:
      throw format::FormatError("method-2 payload has data after its piece");
    case Status::kCrcMismatch:
      throw format::FormatError("method-2 payload is damaged (CRC-32 mismatch)");
    case Status::kDecoded:
      break;
  }
  throw format::FormatError("method-2 payload is damaged");
}

// Decodes the payloads of one package, keeping the LZMA2 state for continued pieces.
class ModuleDecoder {
 public:
  explicit ModuleDecoder(format::Bytes primer) : primerBytes_(std::move(primer)) {
    const ModulePrimer made = PrimerFor(format::ByteView(primerBytes_));
    primer_.Data = made.Data.data;
    primer_.Size = static_cast<std::uint32_t>(made.Data.size);
    primer_.Crc = made.Crc;
  }
  ~ModuleDecoder() { lzma_end(&stream_); }
  ModuleDecoder(const ModuleDecoder&) = delete;
  ModuleDecoder& operator=(const ModuleDecoder&) = delete;

  void Decode(format::ByteView data, const format::PieceSink& sink) {
    const payload::PieceBuffer room{&Reserve, &piece_};
    const payload::Decoded decoded = payload::DecodePayload(kLinkedCodec, &stream_, chain_, primer_, data.data, data.size, room);
    if (decoded.Result != payload::Status::kDecoded) ThrowRefused(decoded, data);
    if (decoded.Size > 0) sink(format::ByteView(decoded.Data, decoded.Size));
  }

 private:
  const format::Bytes primerBytes_;
  payload::Primer primer_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  payload::Continuation chain_;
  format::Bytes piece_;
};

}  // namespace

ModulePrimer PrimerFor(format::ByteView primer) {
  ModulePrimer made;
  made.Data = primer;
  made.Crc = primer.size == 0 ? 0 : Crc32Of(primer);
  return made;
}

std::vector<format::Bytes> EncodeModuleRun(const std::vector<format::ByteView>& pieces, const ModulePrimer& primer) {
  std::size_t total = 0;
  for (const format::ByteView& piece : pieces) total += piece.size;
  bool primed = primer.Data.size > 0;
  const std::uint32_t dictionary = XzDictionaryFor(total + (primed ? primer.Data.size : 0));
  RunEncoder encoder(dictionary);
  if (primed) encoder.Restart(primer.Data);
  std::vector<format::Bytes> payloads;
  payloads.reserve(pieces.size());
  bool fresh = true;
  std::uint32_t previousCrc = 0;
  for (const format::ByteView& piece : pieces) {
    const std::uint32_t crc = Crc32Of(piece);
    const bool incompressible = LooksIncompressible(piece);
    const format::Bytes chunks = incompressible ? format::Bytes() : encoder.Encode(piece);
    const std::size_t extra = !fresh ? 4 : primed ? 5 : 1;
    format::Bytes out = Header(payload::kStored, piece, crc);
    if (incompressible || chunks.size() + extra >= piece.size) {
      // Stored: the decoder copies it once instead of through its window. Its dictionary now
      // holds data the decoder will not have, so the next piece starts afresh, without the
      // primer (the pieces after the first belong to a large file, which it helps little).
      out.insert(out.end(), piece.data, piece.data + piece.size);
      encoder.Restart();
      fresh = true;
      primed = false;
    } else if (fresh) {
      out[0] = primed ? payload::kPrimed : payload::kFresh;
      out.push_back(DictionaryProperty(dictionary));
      if (primed) {
        out.resize(out.size() + 4);
        PutLe32(out.data() + payload::kCommonHeaderSize + 1, primer.Crc);
      }
      out.insert(out.end(), chunks.begin(), chunks.end());
      fresh = false;
    } else {
      out[0] = payload::kContinued;
      out.resize(out.size() + 4);
      PutLe32(out.data() + payload::kCommonHeaderSize, previousCrc);
      out.insert(out.end(), chunks.begin(), chunks.end());
    }
    previousCrc = crc;
    payloads.push_back(std::move(out));
  }
  return payloads;
}

format::PayloadDecoder MakeModulePayloadDecoder(format::Bytes primer) {
  auto decoder = std::make_shared<ModuleDecoder>(std::move(primer));
  return [decoder](format::ByteView data, const format::PieceSink& sink) { decoder->Decode(data, sink); };
}

std::uint32_t XzDictionaryFor(std::size_t pieceSize) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, kPreset)) throw format::FormatError("xz: preset " + std::to_string(kPreset) + " is unknown");
  return DictionaryFor(pieceSize, options.dict_size);
}

format::Bytes XzEncodePiece(format::ByteView piece) {
  format::Bytes packed = Encode(piece, kPreset, XzDictionaryFor(piece.size));
  // Nothing matched, so LZMA2 stored the piece as it is. The same stored chunks under the
  // smallest dictionary (the fastest preset stores them just the same) spare the decoder a
  // window that would only ever hold a second copy of its output.
  if (packed.size() >= piece.size && XzDictionaryFor(piece.size) > LZMA_DICT_SIZE_MIN) {
    format::Bytes stored = Encode(piece, 0, LZMA_DICT_SIZE_MIN);
    if (stored.size() <= packed.size()) packed = std::move(stored);
  }
  return packed;
}

void XzDecodePayload(format::ByteView data, const format::PieceSink& sink) {
  lzma_stream stream = LZMA_STREAM_INIT;
  struct End {
    lzma_stream* stream;
    ~End() { lzma_end(stream); }
  } end{&stream};
  format::Bytes piece;
  const payload::Decoded decoded =
      payload::DecodeXzStream(kLinkedCodec, &stream, data.data, data.size, payload::PieceBuffer{&Reserve, &piece});
  if (decoded.Result != payload::Status::kDecoded) ThrowRefused(decoded, data);
  if (decoded.Size > 0) sink(format::ByteView(decoded.Data, decoded.Size));
}

}  // namespace pkgtool
