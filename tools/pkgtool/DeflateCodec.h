#pragma once
// Method 1 payloads: one zlib stream (RFC 1950) per piece, made with libdeflate, which packs
// smaller than zlib at the same level in less time; pkgtool and pkgtool.exe link the same
// version, so their streams are the same bytes. Any zlib decoder reads the streams.

#include "format/Bytes.h"

namespace pkgtool {

// One complete zlib stream holding `piece`. Safe to call from several threads at once.
format::Bytes DeflateEncodePiece(format::ByteView piece);

}  // namespace pkgtool
