#pragma once
// The layout of a method-2 payload as pkgtool writes it and the decompressor module reads it.
// Header only and free of dependencies: the module includes it too.
//
// A payload holds one piece of file data in one of these forms, told apart by its first byte:
//
//   stored     | 0x01 | size: 4 | crc: 4 |                  data: size bytes |
//   fresh      | 0x02 | size: 4 | crc: 4 | dictionary: 1 |  raw LZMA2 chunks |
//   continued  | 0x03 | size: 4 | crc: 4 | previous: 4 |    raw LZMA2 chunks |
//   xz         | FD 37 7A 58 5A 00 ... one complete .xz stream (packages written before this layout)
//
// Numbers are little-endian. `size` is the decoded piece's length and `crc` its CRC-32 (the
// zlib/xz polynomial), checked after decoding. `dictionary` is the LZMA2 dictionary property
// (0-40: 2 or 3 times a power of two, see DictionarySizeOf). The LZMA2 chunks of a fresh or
// continued piece end at a flush point: they decode to exactly `size` bytes with no input left
// over (an LZMA2 end marker may close the last piece of a file).
//
// A continued piece goes on from the decoder's state after the piece before it, the previous
// piece of the same file: its matches may reach back into that piece's data and further, up to
// the dictionary of the fresh piece that began the chain. `previous` repeats that piece's `crc`,
// so a continued piece handed to a decoder that did not just decode its predecessor is refused
// instead of decoding against the wrong history. A file's first piece is never continued, nor any
// piece of a support file (those are unpacked one chunk at a time, each by a freshly loaded
// module), nor a piece that follows a stored one.

#include <cstdint>

namespace format::module_payload {

constexpr std::uint8_t kStored = 0x01;
constexpr std::uint8_t kFresh = 0x02;
constexpr std::uint8_t kContinued = 0x03;
constexpr std::uint8_t kXzMagic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};

// kind + size + crc; a fresh piece adds its dictionary byte, a continued one `previous`.
constexpr std::uint32_t kCommonHeaderSize = 9;
constexpr std::uint32_t kFreshHeaderSize = kCommonHeaderSize + 1;
constexpr std::uint32_t kContinuedHeaderSize = kCommonHeaderSize + 4;

// The largest dictionary a payload may ask for; pkgtool writes at most 8 MiB.
constexpr std::uint32_t kMaxDictionary = 64u << 20;

// The dictionary size that LZMA2 property `property` stands for; 0 for a property above 40 or a
// size above kMaxDictionary.
constexpr std::uint32_t DictionarySizeOf(std::uint8_t property) {
  if (property > 40) return 0;
  if (property == 40) return 0;  // 4 GiB - 1: far beyond kMaxDictionary
  const std::uint64_t size = static_cast<std::uint64_t>(2 | (property & 1)) << (property / 2 + 11);
  return size > kMaxDictionary ? 0 : static_cast<std::uint32_t>(size);
}

constexpr std::uint32_t ReadLe32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace format::module_payload
