#include "ModulePayloadReader.h"

#include <cstring>

namespace format::module_payload {

namespace {

constexpr std::size_t kFirstXzCapacity = 256u << 10;

Decoded Failed(Status status, int codecResult = 0) {
  Decoded decoded;
  decoded.Result = status;
  decoded.CodecResult = codecResult;
  return decoded;
}

Status StatusOfCodec(lzma_ret result) { return result == LZMA_MEM_ERROR ? Status::kOutOfMemory : Status::kDamaged; }

// Reads one variable-length integer of the .xz format (7 bits a byte, low bits first).
bool ReadVli(const std::uint8_t*& at, const std::uint8_t* end, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 63 && at < end; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The decoded size that an .xz stream's index records, read from the stream footer back; 0 when
// the payload does not end in a readable index. Only a hint for sizing the output buffer (the
// decoder checks the index itself): a payload decoded in one allocation avoids the copies and the
// fresh pages of a growing buffer.
std::uint64_t RecordedSize(const std::uint8_t* payload, std::size_t length) {
  constexpr std::size_t kFooterSize = 12;
  if (length < 2 * kFooterSize || payload[length - 2] != 'Y' || payload[length - 1] != 'Z') return 0;
  const std::uint8_t* footer = payload + length - kFooterSize;
  const std::uint64_t indexSize = static_cast<std::uint64_t>(ReadLe32(footer + 4)) * 4 + 4;
  if (indexSize > length - 2 * kFooterSize) return 0;
  const std::uint8_t* at = footer - indexSize;
  const std::uint8_t* end = footer - 4;  // the index's CRC32
  std::uint64_t records = 0;
  if (*at++ != 0x00 || !ReadVli(at, end, records)) return 0;
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < records; ++i) {
    std::uint64_t unpaddedSize = 0;
    std::uint64_t uncompressedSize = 0;
    if (!ReadVli(at, end, unpaddedSize) || !ReadVli(at, end, uncompressedSize)) return 0;
    total += uncompressedSize;
    if (total > kMaxPiece) return 0;
  }
  return total;
}

}  // namespace

// One .xz stream, into a buffer that grows by doubling up to one byte beyond kMaxPiece (which
// tells a piece of exactly the maximum from a larger one).
Decoded DecodeXzStream(const CodecFunctions& codec, lzma_stream* stream, const std::uint8_t* payload, std::size_t length,
                       const PieceBuffer& out) {
  // No LZMA_CONCATENATED: decoding stops at the end of the first stream.
  const lzma_ret started = codec.StreamDecoder(stream, kDecoderMemoryLimit, 0);
  if (started != LZMA_OK) return Failed(started == LZMA_MEM_ERROR ? Status::kOutOfMemory : Status::kDecoderNotStarted, started);
  stream->next_in = payload;
  stream->avail_in = length;

  constexpr std::size_t kLimit = static_cast<std::size_t>(kMaxPiece) + 1;
  // One byte more than the recorded size, so that the decoder meets the stream's end before the
  // buffer is full.
  std::size_t capacity = 0;
  std::uint8_t* data = out.Reserve(out.Context, static_cast<std::size_t>(RecordedSize(payload, length)) + 1, 0, capacity);
  if (data == nullptr) return Failed(Status::kOutOfMemory);
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      if (capacity >= kLimit) return Failed(Status::kPieceTooLarge);
      std::size_t wanted = capacity < kFirstXzCapacity ? kFirstXzCapacity : capacity * 2;
      if (wanted > kLimit) wanted = kLimit;
      data = out.Reserve(out.Context, wanted, size, capacity);
      if (data == nullptr) return Failed(Status::kOutOfMemory);
    }
    stream->next_out = data + size;
    stream->avail_out = capacity - size;
    const lzma_ret result = codec.Code(stream, LZMA_FINISH);
    size = capacity - stream->avail_out;
    if (result == LZMA_STREAM_END) break;
    if (result == LZMA_BUF_ERROR) return Failed(Status::kXzTruncated, result);  // the payload ended inside the stream
    if (result != LZMA_OK) return Failed(StatusOfCodec(result), result);
  }
  if (size > kMaxPiece) return Failed(Status::kPieceTooLarge);
  Decoded decoded;
  decoded.Data = data;
  decoded.Size = size;
  return decoded;
}

namespace {

// A stored, fresh, continued or primed payload; `before` is the chain as the piece before left it.
Decoded DecodeCompact(const CodecFunctions& codec, lzma_stream* stream, const Continuation& before, const Primer& primer,
                      const std::uint8_t* payload, std::size_t length, const PieceBuffer& out, bool& ended) {
  if (length < kCommonHeaderSize) return Failed(Status::kHeaderCutShort);
  const std::uint8_t kind = payload[0];
  const std::uint32_t pieceSize = ReadLe32(payload + 1);
  if (pieceSize > kMaxPiece) return Failed(Status::kPieceTooLarge);
  std::size_t header = kCommonHeaderSize;
  if (kind == kStored) {
    if (length - header != pieceSize) return Failed(Status::kStoredSizeMismatch);
  } else if (kind == kFresh || kind == kPrimed) {
    header = kind == kFresh ? kFreshHeaderSize : kPrimedHeaderSize;
    if (length < header) return Failed(Status::kKindHeaderCutShort);
    lzma_options_lzma options;
    std::memset(&options, 0, sizeof options);
    options.dict_size = DictionarySizeOf(payload[kCommonHeaderSize]);
    if (options.dict_size == 0) return Failed(Status::kUnusableDictionary);
    if (kind == kPrimed) {
      // The decoder copies the primer into its dictionary; the piece's matches reach into it.
      if (primer.Size == 0) return Failed(Status::kNoPrimer);
      if (ReadLe32(payload + kCommonHeaderSize + 1) != primer.Crc) return Failed(Status::kOtherPrimer);
      options.preset_dict = primer.Data;
      options.preset_dict_size = primer.Size;
    }
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret started = codec.RawDecoder(stream, filters);
    if (started != LZMA_OK) return Failed(started == LZMA_MEM_ERROR ? Status::kOutOfMemory : Status::kDecoderNotStarted, started);
  } else if (kind == kContinued) {
    header = kContinuedHeaderSize;
    if (length < header) return Failed(Status::kKindHeaderCutShort);
    if (!before.Possible || ReadLe32(payload + kCommonHeaderSize) != before.PreviousCrc) return Failed(Status::kNotContinuing);
  } else {
    return Failed(Status::kUnknownKind);
  }
  if (kind != kStored && !ChunksSpan(payload + header, length - header, pieceSize)) return Failed(Status::kChunksDoNotSpan);

  // One byte beyond the piece tells a payload that decodes to more.
  const std::size_t room = static_cast<std::size_t>(pieceSize) + 1;
  std::size_t capacity = 0;
  std::uint8_t* data = out.Reserve(out.Context, room, 0, capacity);
  if (data == nullptr) return Failed(Status::kOutOfMemory);
  if (kind == kStored) {
    if (pieceSize > 0) std::memcpy(data, payload + header, pieceSize);
  } else {
    stream->next_in = payload + header;
    stream->avail_in = length - header;
    stream->next_out = data;
    stream->avail_out = room;
    for (;;) {
      const lzma_ret result = codec.Code(stream, LZMA_RUN);
      if (result == LZMA_STREAM_END) {
        ended = true;
        break;
      }
      if (result != LZMA_OK) return Failed(StatusOfCodec(result), result);  // LZMA_BUF_ERROR: no progress possible
      if (stream->avail_in == 0 || stream->avail_out == 0) break;
    }
    const std::size_t produced = room - stream->avail_out;
    if (produced > pieceSize) return Failed(Status::kDecodesToMore);
    if (produced < pieceSize) {
      Decoded early = Failed(Status::kEndsEarly);
      early.Size = produced;
      return early;
    }
    if (stream->avail_in != 0) return Failed(Status::kDataAfterPiece);
  }
  if (codec.Crc32(data, pieceSize, 0) != ReadLe32(payload + 5)) return Failed(Status::kCrcMismatch);
  Decoded decoded;
  decoded.Data = data;
  decoded.Size = pieceSize;
  return decoded;
}

}  // namespace

bool IsXzStream(const std::uint8_t* payload, std::size_t length) {
  return length >= sizeof kXzMagic && std::memcmp(payload, kXzMagic, sizeof kXzMagic) == 0;
}

Decoded DecodePayload(const CodecFunctions& codec, lzma_stream* stream, Continuation& chain, const Primer& primer,
                      const std::uint8_t* payload, std::size_t length, const PieceBuffer& out) {
  // Whatever happens below, a later continued piece may go on only from a piece decoded whole.
  const Continuation before = chain;
  chain = Continuation();
  if (IsXzStream(payload, length)) return DecodeXzStream(codec, stream, payload, length, out);
  bool ended = false;
  const Decoded decoded = DecodeCompact(codec, stream, before, primer, payload, length, out, ended);
  if (decoded.Result == Status::kDecoded) {
    chain.Possible = payload[0] != kStored && !ended;
    chain.PreviousCrc = ReadLe32(payload + 5);
  }
  return decoded;
}

}  // namespace format::module_payload
