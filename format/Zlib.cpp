/*
 * Wraps zlib's streaming calls for input longer than zlib can count in one call. ZlibDeflater
 * appends its output to the caller's buffer: Feed may be called repeatedly, then Finish once to
 * end the stream. ZlibInflater passes its output to a sink piece by piece and remembers when the
 * stream has ended. The free functions run a whole buffer through these classes, and the
 * decompressing ones also limit the output.
 */
#include "format/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "format/FormatError.h"

namespace format {

namespace {

constexpr std::size_t kOutputPiece = 64 * 1024;
// zlib counts in 32-bit unsigned ints; larger inputs are fed in slices of this size.
constexpr std::size_t kMaxSlice = 1u << 30;

std::string ZlibMessage(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return stream.msg;
  return "zlib error " + std::to_string(code);
}

}  // namespace

// zlib keeps a pointer back to its z_stream, so the stream lives on the heap at a fixed address.
// Its zeroed allocator fields make zlib use its default ones.
struct ZlibDeflater::State {
  z_stream stream{};
};

ZlibDeflater::ZlibDeflater(int level) : state_(std::make_unique<State>()) {
  if (deflateInit(&state_->stream, level) != Z_OK) throw FormatError("zlib: cannot start compression");
}

ZlibDeflater::~ZlibDeflater() { deflateEnd(&state_->stream); }

void ZlibDeflater::Feed(ByteView input, Bytes& out) { Run(input, Z_NO_FLUSH, out); }

void ZlibDeflater::Finish(Bytes& out) { Run(ByteView(), Z_FINISH, out); }

void ZlibDeflater::Run(ByteView input, int flush, Bytes& out) {
  z_stream& stream = state_->stream;
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t slice = std::min(input.size - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(input.data + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    consumed += slice;
    // Z_FINISH promises zlib that no more input will come, so it is used only with the last slice.
    const bool finishing = flush == Z_FINISH && consumed == input.size;
    int code = Z_OK;
    // Without Z_FINISH zlib takes all input once it has room for its output; with it, it is done
    // when it says the stream ended.
    do {
      const std::size_t before = out.size();
      out.resize(before + kOutputPiece);
      stream.next_out = out.data() + before;
      stream.avail_out = static_cast<uInt>(kOutputPiece);
      code = deflate(&stream, finishing ? Z_FINISH : Z_NO_FLUSH);
      // Cuts off the unused tail: if zlib leaves 65000 of the 65536 bytes free, out grows by 536.
      out.resize(out.size() - stream.avail_out);
      // Z_BUF_ERROR only means that this call could make no progress, for example when the one
      // before had filled the output exactly.
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
        throw FormatError("zlib: compression failed: " + ZlibMessage(stream, code));
      }
    } while (finishing ? code != Z_STREAM_END : (stream.avail_in != 0 || stream.avail_out == 0));
    if (consumed == input.size) return;
  }
}

Bytes ZlibCompress(ByteView input, int level) {
  Bytes out;
  ZlibDeflater deflater(level);
  deflater.Feed(input, out);
  deflater.Finish(out);
  return out;
}

Bytes ZlibDecompress(ByteView input, std::size_t maxOutput, const std::string& what) {
  Bytes out;
  ZlibDecompressTo(input, maxOutput, what, [&out](ByteView piece) { out.insert(out.end(), piece.data, piece.data + piece.size); });
  return out;
}

void ZlibDecompressTo(ByteView input, std::size_t maxOutput, const std::string& what, const PieceSink& sink) {
  std::size_t produced = 0;
  ZlibInflater inflater(what);
  std::size_t consumed = 0;
  PieceSink limited = [&](ByteView piece) {
    // Comparing with the remaining allowance cannot overflow. With a limit of 100 and 90 produced,
    // a piece of 11 throws before the sink sees it.
    if (piece.size > maxOutput - produced) {
      throw FormatError(what + ": inflates to more than " + std::to_string(maxOutput) + " bytes");
    }
    produced += piece.size;
    sink(piece);
  };
  do {
    std::size_t slice = std::min(input.size - consumed, kMaxSlice);
    if (inflater.Feed(input.Sub(consumed, slice), limited)) break;
    consumed += slice;
  } while (consumed < input.size);
  // Empty input ends here too, since inflating nothing completes no stream.
  if (!inflater.Ended()) throw FormatError(what + ": the zlib stream ends early (truncated)");
}

struct ZlibInflater::State {
  z_stream stream{};
  Bytes buffer = Bytes(kOutputPiece);
};

ZlibInflater::ZlibInflater(std::string what) : state_(std::make_unique<State>()), what_(std::move(what)) {
  int code = inflateInit(&state_->stream);
  // Running out of memory is reported apart from damaged data.
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  if (code != Z_OK) throw FormatError(what_ + ": cannot start zlib inflation");
}

ZlibInflater::~ZlibInflater() { inflateEnd(&state_->stream); }

bool ZlibInflater::Feed(ByteView input, const PieceSink& sink) {
  z_stream& stream = state_->stream;
  std::size_t consumed = 0;
  // Once the stream has ended, further calls use no input and return true.
  while (!ended_) {
    std::size_t slice = std::min(input.size - consumed, kMaxSlice);
    stream.next_in = const_cast<Bytef*>(input.data + consumed);
    stream.avail_in = static_cast<uInt>(slice);
    consumed += slice;
    InflateSlice(sink);
    if (consumed == input.size) break;
  }
  return ended_;
}

void ZlibInflater::InflateSlice(const PieceSink& sink) {
  z_stream& stream = state_->stream;
  for (;;) {
    // The buffer is filled anew each round, so a sink must use or copy its piece before it
    // returns.
    stream.next_out = state_->buffer.data();
    stream.avail_out = static_cast<uInt>(state_->buffer.size());
    int code = inflate(&stream, Z_NO_FLUSH);
    std::size_t produced = state_->buffer.size() - stream.avail_out;
    if (produced > 0) sink(ByteView(state_->buffer.data(), produced));
    if (code == Z_STREAM_END) {
      ended_ = true;
      return;
    }
    if (code == Z_BUF_ERROR) return;  // every input byte used: the stream wants more
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    if (code != Z_OK) throw FormatError(what_ + ": damaged zlib data (" + ZlibMessage(stream, code) + ")");
    // Spare output room shows that zlib has nothing pending; a full buffer may mean there is more,
    // so the loop goes round again even without input.
    if (stream.avail_in == 0 && stream.avail_out != 0) return;
  }
}

}  // namespace format
