#pragma once
// The one reader of method-2 payloads (the layout: ModulePayload.h), used by the decompressor
// module on Windows and by pkgtool's reader: it tells the payload's form apart, checks its header
// (sizes, dictionary, primer, continuation, chunk span), decodes it through liblzma and checks the
// CRC-32; an .xz stream of packages written before the compact forms is decoded too.
//
// It throws nothing, allocates nothing itself and needs no C++ runtime library, so that the
// module (built without exceptions and without libstdc++) compiles it in: liblzma is reached
// through the entry points the caller hands in (the module loads the codec library by path,
// pkgtool links liblzma), and the decoded piece goes into memory the caller provides. The caller
// compiles ModulePayloadReader.cpp into its own target, with liblzma's header on its include path.

#include <lzma.h>

#include <cstddef>
#include <cstdint>

#include "ModulePayload.h"

namespace format::module_payload {

// The largest piece a payload may decode to. Packages we write hold pieces of 5 MiB; anything far
// beyond that is not ours.
constexpr std::uint32_t kMaxPiece = 64u << 20;

// How much memory the decoder may take: enough for .xz streams written with any preset (preset 9
// has a 64 MiB dictionary); the compact forms' dictionary is at most kMaxDictionary.
constexpr std::uint64_t kDecoderMemoryLimit = 256u << 20;

// The liblzma entry points the reader calls (End is the caller's, to end the decoder state).
struct CodecFunctions {
  decltype(&lzma_stream_decoder) StreamDecoder = nullptr;
  decltype(&lzma_raw_decoder) RawDecoder = nullptr;
  decltype(&lzma_code) Code = nullptr;
  decltype(&lzma_end) End = nullptr;
  decltype(&lzma_crc32) Crc32 = nullptr;
};

// What a continued piece needs of the piece decoded before it: the decoder stopped at a flush
// point of a raw LZMA2 stream, and that piece's CRC-32 (which the continued piece names).
struct Continuation {
  bool Possible = false;
  std::uint32_t PreviousCrc = 0;
};

// The primer the package's decompressor module carries; Size 0: none.
struct Primer {
  const std::uint8_t* Data = nullptr;
  std::uint32_t Size = 0;
  std::uint32_t Crc = 0;  // CRC-32 of Data
};

// Where the decoded piece goes, from the caller's allocator. Reserve returns a buffer of at least
// `atLeast` bytes, its whole size in `capacity`, whose first `keep` bytes are those of the buffer
// it returned before (0: the old contents are of no use); null when no memory can be had, the
// buffer returned before then staying as it was.
struct PieceBuffer {
  std::uint8_t* (*Reserve)(void* context, std::size_t atLeast, std::size_t keep, std::size_t& capacity) = nullptr;
  void* Context = nullptr;
};

// Why a payload did not decode. The numbers are not stored anywhere.
enum class Status : std::uint8_t {
  kDecoded,
  kHeaderCutShort,       // shorter than the common header (9 bytes)
  kKindHeaderCutShort,   // shorter than the header of its kind
  kUnknownKind,          // first byte names no form
  kPieceTooLarge,        // `size` beyond kMaxPiece, or an .xz stream decoding to more
  kStoredSizeMismatch,   // a stored payload holds other than `size` bytes
  kUnusableDictionary,   // dictionary property beyond 40, or a dictionary beyond kMaxDictionary
  kNoPrimer,             // primed, but the module carries no primer
  kOtherPrimer,          // primed with another primer than the module's
  kNotContinuing,        // continued, but its predecessor was not decoded just before
  kChunksDoNotSpan,      // the LZMA2 chunks do not make up `size` bytes and the payload exactly
  kDecodesToMore,        // the chunks decode to more than `size` bytes
  kEndsEarly,            // the chunks decode to fewer than `size` bytes
  kDataAfterPiece,       // input left once the piece is whole
  kDamaged,              // liblzma found the data corrupt (CodecResult says how)
  kCrcMismatch,          // the decoded piece does not match `crc`
  kDecoderNotStarted,    // liblzma refused to start a decoder (CodecResult says why)
  kOutOfMemory,          // liblzma or the piece buffer could not allocate
  kXzTruncated,          // an .xz stream ends before its end
};

struct Decoded {
  Status Result = Status::kDecoded;
  const std::uint8_t* Data = nullptr;  // the piece, when decoded (not null then, even when empty)
  std::size_t Size = 0;                // its length; for kEndsEarly the bytes decoded
  int CodecResult = 0;                 // liblzma's return code for kDamaged and kDecoderNotStarted
};

// Decodes one payload of `length` bytes (`payload` may be null when `length` is 0) through
// `codec` and the caller's decoder state `stream` (started afresh here for a fresh, primed or .xz
// payload, which reuses its allocations). `chain` tells whether a continued piece may go on from
// `stream` and is updated for the next call: any failure, a stored piece and an .xz stream leave
// none to continue. `primer` is what the module carries. On failure no data is handed out;
// bytes after an .xz stream's end are ignored.
Decoded DecodePayload(const CodecFunctions& codec, lzma_stream* stream, Continuation& chain, const Primer& primer,
                      const std::uint8_t* payload, std::size_t length, const PieceBuffer& out);

// Decodes one .xz stream alone, whatever its first bytes: as DecodePayload does one it recognises.
Decoded DecodeXzStream(const CodecFunctions& codec, lzma_stream* stream, const std::uint8_t* payload,
                       std::size_t length, const PieceBuffer& out);

// Whether the payload is an .xz stream (of packages written before the compact forms).
bool IsXzStream(const std::uint8_t* payload, std::size_t length);

}  // namespace format::module_payload
