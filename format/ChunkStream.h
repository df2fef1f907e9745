#pragma once
// Chunk streams: how a block's file data is stored.
//
//   block (TPACKAGE_BLOCK::Length bytes) = chunk, chunk, ...    (no chunk at all: an empty file)
//   chunk = | n: 4 bytes | payload: n bytes |
//
// Each payload decodes, by the trailer's Method, to the next piece of the file:
//   0  the payload is the data itself
//   1  the payload is one complete zlib stream
//   2  the payload is decoded by a pluggable decoder (the decompressor module's format,
//      format/ModulePayload.h: stored bytes or raw LZMA2, which may continue the file's previous
//      piece; packages written earlier hold one xz stream per payload)
// Writers cut files into pieces of PieceSizeFor(method) bytes of file data, the last piece
// holding the rest; readers take pieces of any size (a method-2 piece up to what the
// decompressor module allows).
//
// Reading streams: the stored bytes are read in slices and the decoded data handed on in pieces,
// so a file is never held whole (a method-2 payload is read whole, as its decoder needs it).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "format/ByteSource.h"
#include "format/Bytes.h"
#include "format/PackageRecords.h"

namespace format {

constexpr std::size_t kPieceSize = 5242880;  // file data per chunk: 5 MiB
// Method 2's pieces are smaller: its decoder holds the stored payload, its window and the decoded
// piece at once, each as large as the piece, where inflating streams through 64 KiB buffers. At
// 2 MiB the installer's peak stays below what a streaming LZMA installer needs. Pieces of one file
// continue each other's dictionary (up to 8 MiB), so their size costs the package next to nothing.
constexpr std::size_t kModulePieceSize = 2 * 1024 * 1024;

// The piece size writers use for `method`.
constexpr std::size_t PieceSizeFor(std::uint8_t method) { return IsMethod(method, ChunkMethod::Module) ? kModulePieceSize : kPieceSize; }

// Decodes one method-2 payload into `sink` (in as many pieces as it likes). Throws on damaged
// data. The sink throws FormatError when the output grows beyond what the file may hold; the
// decoder lets that exception pass.
using PayloadDecoder = std::function<void(ByteView payload, const PieceSink& sink)>;
// Encodes one piece of file data as a method-2 payload.
using PayloadEncoder = std::function<Bytes(ByteView piece)>;

// Called after each chunk with the number of stored payload bytes read (progress reporting).
using ChunkProgress = std::function<void(std::uint64_t storedBytes)>;

// Decodes chunk streams by one package's Method.
class ChunkReader {
 public:
  // Throws FormatError for a method other than 0, 1 and 2. Method 2 needs `moduleDecoder`;
  // without one, decoding a method-2 chunk throws FormatError.
  explicit ChunkReader(std::uint8_t method, PayloadDecoder moduleDecoder = {});

  // Decodes the chunk stream of `length` bytes at `offset` of `source` into `sink` and returns
  // the number of decoded bytes. Throws FormatError when the block lies outside the source, a
  // chunk's length prefix or payload runs past the block's end, a payload does not decode, or
  // the output would exceed `maxOutput` (the caller passes the file's remaining FileSize, which
  // bounds a hostile payload). What reached the sink before an error stays there.
  std::uint64_t ExtractBlock(ByteSource& source, std::uint32_t offset, std::uint32_t length,
                             std::uint64_t maxOutput, const PieceSink& sink,
                             const ChunkProgress& progress = {}) const;

 private:
  void DecodePayload(ByteSource& source, std::uint64_t offset, std::uint32_t size,
                     const PieceSink& sink) const;

  ChunkMethod method_;
  PayloadDecoder moduleDecoder_;
};

// One chunk (4-byte length prefix and payload) holding `piece` encoded by `method`. Method 1
// calls `encoder` when one is given (it must write one zlib stream), else zlib at `zlibLevel`;
// method 2 calls `encoder`. Throws FormatError for an unknown method or a method-2 encoder that
// is missing.
Bytes EncodeChunk(std::uint8_t method, ByteView piece, const PayloadEncoder& encoder = {}, int zlibLevel = 6);

// The blocks of file `fileNo`, in table order (the file's data is their concatenation).
std::vector<TPACKAGE_BLOCK> BlocksOfFile(const std::vector<TPACKAGE_BLOCK>& table, std::uint32_t fileNo);

// Gives the source that holds a block's volume: the package stream itself outside disc form,
// else the data volume of that number. Throws when the volume cannot be opened.
using VolumeOpener = std::function<ByteSource&(std::uint32_t volume)>;

// Decodes a whole file from its blocks (see BlocksOfFile) into `sink` and checks that it comes
// to exactly `fileSize` bytes. Errors name `fileNo`.
void ExtractFile(const ChunkReader& reader, std::uint32_t fileNo, const std::vector<TPACKAGE_BLOCK>& blocks,
                 std::uint64_t fileSize, const VolumeOpener& openVolume, const PieceSink& sink,
                 const ChunkProgress& progress = {});

}  // namespace format
