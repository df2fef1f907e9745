#pragma once
// Method 2 payloads: one xz stream (LZMA2, CRC32 check) per piece, made and read with liblzma.
// The decompressor module decodes the same streams on Windows through the codec library.

#include "format/ChunkStream.h"

namespace pkgtool {

// xz preset 6 with the dictionary of XzDictionaryFor(piece.size); a piece that does not compress
// at all is stored under the smallest dictionary (4 KiB), as the decoder needs no window for it.
format::Bytes XzEncodePiece(format::ByteView piece);

// The dictionary a piece of `pieceSize` bytes is packed with: the smallest size LZMA2 can record
// (2^n or 3 * 2^(n-1) bytes, from 4 KiB) that holds the piece, at most the preset's 8 MiB.
std::uint32_t XzDictionaryFor(std::size_t pieceSize);

// Decodes one xz stream into `sink` in pieces. Throws format::FormatError on damaged data or a
// stream that ends early; bytes after the stream's end are ignored.
void XzDecodePayload(format::ByteView payload, const format::PieceSink& sink);

}  // namespace pkgtool
