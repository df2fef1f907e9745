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

// The decoder allocates the dictionary the stream header names. A window larger than the piece
// finds nothing more, so it is cut to the piece (liblzma rounds it up to the next size LZMA2 can
// record): a 5 MiB piece asks for 6 MiB instead of the preset's 8, a small file for little.
std::uint32_t DictionaryFor(std::size_t pieceSize, std::uint32_t presetSize) {
  if (pieceSize >= presetSize) return presetSize;
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(pieceSize), LZMA_DICT_SIZE_MIN);
}

}  // namespace

format::Bytes XzEncodePiece(format::ByteView piece) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, kPreset)) throw format::FormatError("xz: preset " + std::to_string(kPreset) + " is unknown");
  options.dict_size = DictionaryFor(piece.size, options.dict_size);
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
