#pragma once
// Method 2 payloads, made with liblzma (the layout: format/ModulePayload.h) and read through the
// reader the decompressor module shares (format/ModulePayloadReader.h), with liblzma linked in.

#include <cstdint>
#include <memory>
#include <vector>

#include "format/ChunkStream.h"

namespace pkgtool {

// The package's primer as the encoder and decoder use it; empty Data: none.
struct ModulePrimer {
  format::ByteView Data;
  std::uint32_t Crc = 0;  // CRC-32 of Data
};
ModulePrimer PrimerFor(format::ByteView primer);

// Encodes consecutive pieces of one file as payloads, one per piece: the first fresh (primed by
// `primer` when given one that is not empty), each later one continuing the one before (its
// dictionary reaches back over the whole run), except that a piece LZMA2 cannot shrink is stored
// and the piece after it starts fresh, unprimed; a piece whose every 4 KiB looks random is
// stored without trying. LZMA2 at preset 6 with literal and position settings for text (lc 4,
// lp 0, pb 0), hash chains 8 deep as its match finder, and the dictionary of
// XzDictionaryFor(the run's total size, and the primer's).
std::vector<format::Bytes> EncodeModuleRun(const std::vector<format::ByteView>& pieces,
                                           const ModulePrimer& primer = ModulePrimer());

// The longest run of pieces EncodeModuleRun should get: what one compression thread keeps busy
// with, and how far back a piece can find matches (a run's dictionary is at most 8 MiB).
constexpr std::size_t kModuleRunPieces = 16;

// One xz stream of `piece` (preset 6, CRC32), the form of packages written before the compact
// payloads; a piece that does not compress at all is stored under the smallest dictionary.
format::Bytes XzEncodePiece(format::ByteView piece);

// The dictionary for `pieceSize` bytes: the smallest size LZMA2 can record (2^n or
// 3 * 2^(n-1) bytes, from 4 KiB) that holds them, at most the preset's 8 MiB.
std::uint32_t XzDictionaryFor(std::size_t pieceSize);

// Decodes one xz stream, of at most format::module_payload::kMaxPiece bytes as the decompressor
// module reads it, into `sink`. Throws format::FormatError on damaged data, a stream that ends
// early or one beyond that size; bytes after the stream's end are ignored.
void XzDecodePayload(format::ByteView payload, const format::PieceSink& sink);

// A decoder for the payloads of one package, in any of the forms above, whose decompressor module
// carries `primer` (empty: none). It keeps the LZMA2 state between calls, for continued pieces,
// so copies of it share one state; a continued piece that does not follow its predecessor throws
// format::FormatError, as do a primed piece of another primer and a damaged payload (nothing
// reaches the sink then).
format::PayloadDecoder MakeModulePayloadDecoder(format::Bytes primer = {});

}  // namespace pkgtool
