// pkgtool's method-1 codec: the streams libdeflate writes must be plain zlib streams that the
// installer's zlib inflates.

#include <gtest/gtest.h>

#include <cstdint>

#include "DeflateCodec.h"
#include "PackageTestSupport.h"
#include "format/Zlib.h"

namespace {

using format::Bytes;
using format::ByteView;

TEST(DeflateCodec, PiecesInflateWithZlib) {
  Bytes noise(200000);
  std::uint32_t state = 2463534242u;
  for (auto& byte : noise) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  const struct {
    const char* what;
    Bytes piece;
  } cases[] = {
      {"empty piece", Bytes()},
      {"one byte", Bytes{0x42}},
      {"a whole piece of repeating data", format_test::PatternBytes(5242880, 3)},
      {"incompressible data", noise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes stream = pkgtool::DeflateEncodePiece(ByteView(c.piece));
    // zlib header: deflate with a 32 KiB window, header check a multiple of 31.
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);
    EXPECT_TRUE(format::ZlibDecompress(ByteView(stream), c.piece.size(), "piece") == c.piece);
  }
}

}  // namespace
