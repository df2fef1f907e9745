#pragma once
// What encoding a text file is in, as far as its bytes tell: for the manifest (which must be
// UTF-8) and for the agreement, readme and language-pack files a package carries (which the
// installer reads as GBK unless a byte-order mark says otherwise).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pkgtool {

enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// The mark the bytes begin with, and its length through `length`.
ByteOrderMark ByteOrderMarkOf(std::string_view bytes, std::size_t& length);

// "UTF-16 (little-endian)" and so on; "" for None.
std::string ByteOrderMarkName(ByteOrderMark mark);

// Reads bytes in pieces and tells whether all of them are well-formed UTF-8, structurally
// well-formed GBK (a lead byte 0x81-0xFE followed by a byte 0x40-0xFE other than 0x7F; no lone
// 0x80 or 0xFF), whether any byte is above 0x7F, and how many NUL bytes fall on even and on odd
// offsets (UTF-16 without a mark has them on one side).
class EncodingSniffer {
 public:
  void Add(std::string_view piece);
  // Call once after the last piece: a character cut off by the end counts as ill-formed.
  void Finish();

  bool Utf8() const { return utf8Bad_ == kNone; }
  bool Gbk() const { return gbkValid_; }
  bool Ascii() const { return ascii_; }
  // Byte offset of the first byte that is not well-formed UTF-8 (kNone when there is none).
  std::uint64_t FirstBadUtf8() const { return utf8Bad_; }
  bool LooksLikeUtf16() const;

  static constexpr std::uint64_t kNone = ~std::uint64_t{0};

 private:
  std::uint64_t offset_ = 0;
  // UTF-8: continuation bytes still expected, and the bounds of the next one (overlong forms and
  // surrogates are refused through them).
  int utf8Pending_ = 0;
  unsigned char nextLow_ = 0x80, nextHigh_ = 0xBF;
  std::uint64_t utf8Start_ = 0;
  std::uint64_t utf8Bad_ = kNone;
  bool gbkLead_ = false;
  bool gbkValid_ = true;
  bool ascii_ = true;
  std::uint64_t evenNuls_ = 0, oddNuls_ = 0;
};

}  // namespace pkgtool
