#include "XzCodec.h"

#include <lzma.h>

#include <algorithm>
#include <new>
#include <string>

#include "format/FormatError.h"

namespace pkgtool {

namespace {

constexpr std::uint32_t kPreset = 6;
// The decoder may use this much memory; preset 6 streams need about 9 MiB.
constexpr std::uint64_t kDecoderMemoryLimit = 256u << 20;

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

}  // namespace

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

void XzDecodePayload(format::ByteView payload, const format::PieceSink& sink) {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&stream, kDecoderMemoryLimit, 0) != LZMA_OK) {
    throw format::FormatError("xz: cannot start the decoder");
  }
  struct End {
    lzma_stream* stream;
    ~End() { lzma_end(stream); }
  } end{&stream};
  format::Bytes buffer(256 * 1024);
  stream.next_in = payload.data;
  stream.avail_in = payload.size;
  for (;;) {
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const std::size_t produced = buffer.size() - stream.avail_out;
    if (produced > 0) sink(format::ByteView(buffer.data(), produced));
    if (result == LZMA_STREAM_END) return;
    if (result == LZMA_OK) continue;
    if (result == LZMA_BUF_ERROR) throw format::FormatError("xz payload ends early (truncated)");
    if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
    throw format::FormatError("xz payload is damaged (liblzma error " + std::to_string(result) + ")");
  }
}

}  // namespace pkgtool
