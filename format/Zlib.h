#pragma once
// zlib streams (RFC 1950): the information block, method-1 chunk payloads and the uninstall log body.
//
// A stream may be followed by bytes that are not part of it; they are ignored, as they always
// were. A stream that stops before its end, or holds damaged data, is an error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "format/Bytes.h"

namespace format {

// One complete zlib stream of `input`, at `level` (0-9, or -1 for zlib's default).
Bytes ZlibCompress(ByteView input, int level);

// Deflates one zlib stream fed in slices, appending the output to a buffer of the caller's, so
// that the input is never needed whole.
class ZlibDeflater {
 public:
  // `level` as for ZlibCompress. Throws FormatError when zlib cannot start.
  explicit ZlibDeflater(int level);
  ~ZlibDeflater();
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;

  // Compresses the next slice of the input, appending what zlib has ready to `out`.
  void Feed(ByteView input, Bytes& out);
  // Ends the stream, appending the rest to `out`. Nothing may be fed afterwards.
  void Finish(Bytes& out);

 private:
  void Run(ByteView input, int flush, Bytes& out);

  struct State;
  std::unique_ptr<State> state_;
};

// Inflates one whole zlib stream. `what` names the data in error messages. Output beyond
// `maxOutput` bytes is an error, which keeps a small damaged or hostile stream from claiming
// memory without bound. Throws FormatError.
Bytes ZlibDecompress(ByteView input, std::size_t maxOutput, const std::string& what);

// The same, handing the output to `sink` piece by piece instead of collecting it; the same
// errors, and nothing after the limit reaches the sink.
void ZlibDecompressTo(ByteView input, std::size_t maxOutput, const std::string& what, const PieceSink& sink);

// Inflates one zlib stream fed in slices, handing the output on in pieces, so neither the stored
// nor the decoded data is ever held whole.
class ZlibInflater {
 public:
  explicit ZlibInflater(std::string what);
  ~ZlibInflater();
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;

  // Inflates the next slice of the stream into `sink`. Returns true once the stream has ended;
  // input after the end is ignored. Throws FormatError on damaged data.
  bool Feed(ByteView input, const PieceSink& sink);
  bool Ended() const { return ended_; }

 private:
  void InflateSlice(const PieceSink& sink);

  struct State;
  std::unique_ptr<State> state_;
  std::string what_;
  bool ended_ = false;
};

}  // namespace format
