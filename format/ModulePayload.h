#pragma once
// The layout of a method-2 payload as pkgtool writes it and the decompressor module reads it.
// Header only and free of dependencies: the module includes it too.
//
// A payload holds one piece of file data in one of these forms, told apart by its first byte:
//
//   stored     | 0x01 | size: 4 | crc: 4 |                  data: size bytes |
//   fresh      | 0x02 | size: 4 | crc: 4 | dictionary: 1 |  raw LZMA2 chunks |
//   continued  | 0x03 | size: 4 | crc: 4 | previous: 4 |    raw LZMA2 chunks |
//   primed     | 0x04 | size: 4 | crc: 4 | dictionary: 1 | primer: 4 | raw LZMA2 chunks |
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
//
// A primed piece starts like a fresh one, but with the package's primer already in the
// dictionary: sample text taken from the package's small files, which the decompressor module
// carries in its "PRIMER" resource (type RT_RCDATA). Small files are each compressed on their own,
// so without it every one of them would learn the same words anew. `primer` is the CRC-32 of the
// primer the piece was compressed against; the decoder refuses the piece when its module carries
// another one or none. The dictionary property covers the primer and the piece. A primed piece
// may be continued like a fresh one. A module built to read primers carries the resource from its
// build, empty; pkgtool fills it in the copy that goes into a package.

#include <cstdint>

namespace format::module_payload {

constexpr std::uint8_t kStored = 0x01;
constexpr std::uint8_t kFresh = 0x02;
constexpr std::uint8_t kContinued = 0x03;
constexpr std::uint8_t kPrimed = 0x04;
constexpr std::uint8_t kXzMagic[6] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00};

// kind + size + crc; a fresh piece adds its dictionary byte, a continued one `previous`, a
// primed one its dictionary byte and `primer`.
constexpr std::uint32_t kCommonHeaderSize = 9;
constexpr std::uint32_t kFreshHeaderSize = kCommonHeaderSize + 1;
constexpr std::uint32_t kContinuedHeaderSize = kCommonHeaderSize + 4;
constexpr std::uint32_t kPrimedHeaderSize = kCommonHeaderSize + 1 + 4;

// The decompressor module's resource that holds the primer: name "PRIMER", type RT_RCDATA.
constexpr char kPrimerResourceName[] = "PRIMER";
constexpr std::uint16_t kPrimerResourceType = 10;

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

// Walks the LZMA2 chunk headers of a fresh, continued or primed piece without decoding: true when the
// chunks fill `length` bytes exactly (an end marker only as the last byte) and hold `pieceSize`
// bytes of data in all. The decoder checks each chunk's contents; this tells a payload cut short
// or followed by stray bytes, which could otherwise pass when the chunks decoded so far already
// make up the piece.
//   0x00 end | 0x01 / 0x02 stored: size - 1 (2 bytes, big-endian), data |
//   0x80-0xFF LZMA: size - 1 (5 bits of the control byte + 2 bytes), packed size - 1 (2 bytes),
//   a properties byte from 0xC0, packed data
constexpr bool ChunksSpan(const std::uint8_t* chunks, std::uint64_t length, std::uint64_t pieceSize) {
  std::uint64_t at = 0;
  std::uint64_t data = 0;
  while (at < length) {
    const std::uint8_t control = chunks[at];
    std::uint64_t header = 0;
    std::uint64_t packed = 0;
    if (control == 0x00) {
      if (at + 1 != length) return false;
      break;
    }
    if (control == 0x01 || control == 0x02) {
      header = 3;
      if (length - at < header) return false;
      packed = (static_cast<std::uint64_t>(chunks[at + 1]) << 8 | chunks[at + 2]) + 1;
      data += packed;
    } else if (control >= 0x80) {
      header = control >= 0xC0 ? 6 : 5;
      if (length - at < header) return false;
      data += (static_cast<std::uint64_t>(control & 0x1F) << 16 | static_cast<std::uint64_t>(chunks[at + 1]) << 8 |
               chunks[at + 2]) + 1;
      packed = (static_cast<std::uint64_t>(chunks[at + 3]) << 8 | chunks[at + 4]) + 1;
    } else {
      return false;
    }
    if (length - at - header < packed) return false;
    at += header + packed;
  }
  return data == pieceSize;
}

}  // namespace format::module_payload
