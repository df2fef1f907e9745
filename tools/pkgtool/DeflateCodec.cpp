#include "DeflateCodec.h"

#if defined(PKGTOOL_LIBDEFLATE)
#include <libdeflate.h>

#include <memory>
#include <new>

#include "format/FormatError.h"
#else
#include "format/Zlib.h"
#endif

namespace pkgtool {

#if defined(PKGTOOL_LIBDEFLATE)

namespace {

// Level 6 beat zlib's level 9 on the install benchmark's payload in size, at two thirds of zlib
// level 6's time; the higher levels cost several times more for a fraction of a percent.
constexpr int kLevel = 6;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// A compressor holds its match finder's tables; one per thread, made on first use.
libdeflate_compressor& ThreadCompressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
  if (!compressor) {
    compressor.reset(libdeflate_alloc_compressor(kLevel));
    if (!compressor) throw std::bad_alloc();
  }
  return *compressor;
}

}  // namespace

format::Bytes DeflateEncodePiece(format::ByteView piece) {
  libdeflate_compressor& compressor = ThreadCompressor();
  format::Bytes out(libdeflate_zlib_compress_bound(&compressor, piece.size));
  const std::size_t written = libdeflate_zlib_compress(&compressor, piece.data, piece.size, out.data(), out.size());
  // The bound always suffices; 0 would mean libdeflate broke its promise.
  if (written == 0) throw format::FormatError("deflate: compression failed");
  out.resize(written);
  return out;
}

#else

// The Windows build has no libdeflate: zlib at its default level writes the same kind of stream.
format::Bytes DeflateEncodePiece(format::ByteView piece) { return format::ZlibCompress(piece, 6); }

#endif

}  // namespace pkgtool
