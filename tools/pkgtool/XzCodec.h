#pragma once
// Method 2 payloads: one xz stream (LZMA2, CRC32 check) per piece, made and read with liblzma.
// The decompressor module decodes the same streams on Windows through the codec library.

#include "format/ChunkStream.h"

namespace pkgtool {

// xz preset 6 with the dictionary cut to the piece's size (at least 4 KiB): a window larger than
// the piece finds nothing more and only costs the decoder memory.
format::Bytes XzEncodePiece(format::ByteView piece);

// Decodes one xz stream into `sink` in pieces. Throws format::FormatError on damaged data or a
// stream that ends early; bytes after the stream's end are ignored.
void XzDecodePayload(format::ByteView payload, const format::PieceSink& sink);

}  // namespace pkgtool
