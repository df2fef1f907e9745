#include "DeflateCodec.h"

#include <libdeflate.h>

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "format/FormatError.h"

namespace pkgtool {

namespace {

// Level 6 beat zlib's level 9 on the install benchmark's payload in size, at two thirds of zlib
// level 6's time; the higher levels cost several times more for a fraction of a percent. Both
// pkgtool builds link libdeflate from the same source, so a manifest gives the same bytes on
// Linux and on Windows.
constexpr int kLevel = 6;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// Compressors hold their match finder's tables; they are lent out one per piece and kept for the
// next (not thread_local: those crashed pkgtool.exe now and then as its threads ended, through
// mingw-w64's thread_local destructors).
class CompressorPool {
 public:
  Compressor Take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        Compressor compressor = std::move(idle_.back());
        idle_.pop_back();
        return compressor;
      }
    }
    Compressor compressor(libdeflate_alloc_compressor(kLevel));
    if (!compressor) throw std::bad_alloc();
    return compressor;
  }
  void Give(Compressor compressor) {
    const std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(compressor));
  }

 private:
  std::mutex mutex_;
  std::vector<Compressor> idle_;
};

CompressorPool& Pool() {
  static CompressorPool pool;
  return pool;
}

// A compressor for as long as it lives.
class Lent {
 public:
  Lent() : compressor_(Pool().Take()) {}
  ~Lent() { Pool().Give(std::move(compressor_)); }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  libdeflate_compressor& operator*() const { return *compressor_; }

 private:
  Compressor compressor_;
};

}  // namespace

format::Bytes DeflateEncodePiece(format::ByteView piece) {
  const Lent lent;
  libdeflate_compressor& compressor = *lent;
  format::Bytes out(libdeflate_zlib_compress_bound(&compressor, piece.size));
  const std::size_t written = libdeflate_zlib_compress(&compressor, piece.data, piece.size, out.data(), out.size());
  // The bound always suffices; 0 would mean libdeflate broke its promise.
  if (written == 0) throw format::FormatError("deflate: compression failed");
  out.resize(written);
  return out;
}

}  // namespace pkgtool
