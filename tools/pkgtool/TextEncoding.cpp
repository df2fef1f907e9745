#include "TextEncoding.h"

namespace pkgtool {

ByteOrderMark ByteOrderMarkOf(std::string_view bytes, std::size_t& length) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  // UTF-32 LE begins like UTF-16 LE, so it is tested first.
  const struct {
    std::string_view bytes;
    ByteOrderMark mark;
  } marks[] = {
      {std::string_view("\xFF\xFE\0\0", 4), ByteOrderMark::Utf32LE},
      {std::string_view("\0\0\xFE\xFF", 4), ByteOrderMark::Utf32BE},
      {"\xEF\xBB\xBF", ByteOrderMark::Utf8},
      {"\xFF\xFE", ByteOrderMark::Utf16LE},
      {"\xFE\xFF", ByteOrderMark::Utf16BE},
  };
  for (const auto& m : marks) {
    if (starts(m.bytes)) {
      length = m.bytes.size();
      return m.mark;
    }
  }
  length = 0;
  return ByteOrderMark::None;
}

std::string ByteOrderMarkName(ByteOrderMark mark) {
  switch (mark) {
    case ByteOrderMark::Utf8: return "UTF-8";
    case ByteOrderMark::Utf16LE: return "UTF-16 (little-endian)";
    case ByteOrderMark::Utf16BE: return "UTF-16 (big-endian)";
    case ByteOrderMark::Utf32LE: return "UTF-32 (little-endian)";
    case ByteOrderMark::Utf32BE: return "UTF-32 (big-endian)";
    case ByteOrderMark::None: break;
  }
  return "";
}

void EncodingSniffer::Add(std::string_view piece) {
  for (const char signedByte : piece) {
    const auto c = static_cast<unsigned char>(signedByte);
    if (c == 0) ++((offset_ % 2 == 0) ? evenNuls_ : oddNuls_);
    if (c >= 0x80) ascii_ = false;

    if (gbkLead_) {
      if (c < 0x40 || c == 0x7F || c == 0xFF) gbkValid_ = false;
      gbkLead_ = false;
    } else if (c >= 0x81 && c <= 0xFE) {
      gbkLead_ = true;
    } else if (c == 0x80 || c == 0xFF) {
      gbkValid_ = false;
    }

    if (utf8Bad_ == kNone) {
      if (utf8Pending_ > 0) {
        if (c < nextLow_ || c > nextHigh_) {
          utf8Bad_ = utf8Start_;
        } else {
          --utf8Pending_;
          nextLow_ = 0x80;
          nextHigh_ = 0xBF;
        }
      } else if (c >= 0x80) {
        utf8Start_ = offset_;
        if (c >= 0xC2 && c <= 0xDF) {
          utf8Pending_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
          utf8Pending_ = 2;
          if (c == 0xE0) nextLow_ = 0xA0;   // no overlong form
          if (c == 0xED) nextHigh_ = 0x9F;  // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
          utf8Pending_ = 3;
          if (c == 0xF0) nextLow_ = 0x90;
          if (c == 0xF4) nextHigh_ = 0x8F;  // nothing above U+10FFFF
        } else {
          utf8Bad_ = offset_;
        }
      }
    }
    ++offset_;
  }
}

void EncodingSniffer::Finish() {
  if (utf8Bad_ == kNone && utf8Pending_ > 0) utf8Bad_ = utf8Start_;
  if (gbkLead_) gbkValid_ = false;
}

bool EncodingSniffer::LooksLikeUtf16() const {
  // Latin text in UTF-16 has a NUL beside nearly every character, on one side only.
  const std::uint64_t nuls = evenNuls_ + oddNuls_;
  return nuls * 4 >= offset_ && (evenNuls_ == 0 || oddNuls_ == 0);
}

}  // namespace pkgtool
