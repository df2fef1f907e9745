#include "format/ChunkStream.h"

#include <algorithm>
#include <string>

#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/Zlib.h"

namespace format {

namespace {

// Stored bytes are read in slices of this size: large enough that a read costs little per byte,
// small enough to stay out of the installer's peak memory.
constexpr std::size_t kReadSlice = 64 * 1024;

std::string At(std::uint64_t offset) { return "chunk at offset " + std::to_string(offset); }

}  // namespace

ChunkReader::ChunkReader(std::uint8_t method, PayloadDecoder moduleDecoder)
    : method_(static_cast<ChunkMethod>(method)), moduleDecoder_(std::move(moduleDecoder)) {
  if (!IsKnownMethod(method)) {
    throw FormatError("compression method " + std::to_string(method) + " is unknown (0, 1 or 2)");
  }
}

std::uint64_t ChunkReader::ExtractBlock(ByteSource& source, std::uint32_t offset, std::uint32_t length,
                                        std::uint64_t maxOutput, const PieceSink& sink,
                                        const ChunkProgress& progress) const {
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + length;
  if (end > source.Size()) {
    throw FormatError("block at offset " + std::to_string(offset) + " with Length " + std::to_string(length) +
                      " ends beyond its stream (" + std::to_string(source.Size()) + " bytes)");
  }
  std::uint64_t produced = 0;
  PieceSink limited = [&](ByteView piece) {
    if (piece.size > maxOutput - produced) {
      throw FormatError("block at offset " + std::to_string(offset) + " decodes to more than " +
                        std::to_string(maxOutput) + " bytes, the file's size");
    }
    produced += piece.size;
    sink(piece);
  };
  std::uint64_t position = offset;
  while (position < end) {
    if (end - position < 4) {
      throw FormatError(At(position) + ": the 4-byte length is cut off by the block's end (" +
                        std::to_string(end - position) + " bytes left)");
    }
    std::uint8_t prefix[4];
    source.ReadAt(position, prefix, 4);
    const std::uint32_t size = LoadU32(prefix);
    if (size > end - position - 4) {
      throw FormatError(At(position) + ": payload length " + std::to_string(size) + " exceeds the " +
                        std::to_string(end - position - 4) + " bytes left in the block");
    }
    DecodePayload(source, position + 4, size, limited);
    position += 4 + static_cast<std::uint64_t>(size);
    if (progress) progress(size);
  }
  return produced;
}

void ChunkReader::DecodePayload(ByteSource& source, std::uint64_t offset, std::uint32_t size,
                                const PieceSink& sink) const {
  switch (method_) {
    case ChunkMethod::Stored: {
      Bytes slice(std::min<std::size_t>(size, kReadSlice));
      for (std::uint64_t done = 0; done < size;) {
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kReadSlice));
        source.ReadAt(offset + done, slice.data(), take);
        done += take;
        sink(ByteView(slice.data(), take));
      }
      return;
    }
    case ChunkMethod::Zlib: {
      Bytes slice(std::min<std::size_t>(size, kReadSlice));
      ZlibInflater inflater(At(offset - 4));
      for (std::uint64_t done = 0; done < size && !inflater.Ended();) {
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kReadSlice));
        source.ReadAt(offset + done, slice.data(), take);
        done += take;
        inflater.Feed(ByteView(slice.data(), take), sink);  // bytes after the stream's end are ignored
      }
      if (!inflater.Ended()) {
        throw FormatError(At(offset - 4) + ": the zlib payload of " + std::to_string(size) +
                          " bytes ends early (truncated)");
      }
      return;
    }
    case ChunkMethod::Module: {
      if (!moduleDecoder_) throw FormatError(At(offset - 4) + ": method 2 needs the decompressor, which is missing");
      Bytes payload(size);
      if (size > 0) source.ReadAt(offset, payload.data(), size);
      moduleDecoder_(ByteView(payload), sink);
      return;
    }
  }
}

Bytes EncodeChunk(std::uint8_t method, ByteView piece, const PayloadEncoder& encoder, int zlibLevel) {
  Bytes payload;
  switch (static_cast<ChunkMethod>(method)) {
    case ChunkMethod::Stored:
      payload = piece.ToBytes();
      break;
    case ChunkMethod::Zlib:
      payload = encoder ? encoder(piece) : ZlibCompress(piece, zlibLevel);
      break;
    case ChunkMethod::Module:
      if (!encoder) throw FormatError("method 2 needs an encoder, which is missing");
      payload = encoder(piece);
      break;
    default:
      throw FormatError("compression method " + std::to_string(method) + " is unknown (0, 1 or 2)");
  }
  Bytes chunk;
  chunk.reserve(payload.size() + 4);
  ByteWriter out(chunk);
  out.U32(Checked32(payload.size(), "chunk payload length"));
  out.Append(ByteView(payload));
  return chunk;
}

std::vector<TPACKAGE_BLOCK> BlocksOfFile(const std::vector<TPACKAGE_BLOCK>& table, std::uint32_t fileNo) {
  std::vector<TPACKAGE_BLOCK> blocks;
  for (const TPACKAGE_BLOCK& block : table) {
    if (block.FileNo == fileNo) blocks.push_back(block);
  }
  return blocks;
}

void ExtractFile(const ChunkReader& reader, std::uint32_t fileNo, const std::vector<TPACKAGE_BLOCK>& blocks,
                 std::uint64_t fileSize, const VolumeOpener& openVolume, const PieceSink& sink,
                 const ChunkProgress& progress) {
  const std::string what = "file " + std::to_string(fileNo);
  std::uint64_t done = 0;
  for (const TPACKAGE_BLOCK& block : blocks) {
    try {
      done += reader.ExtractBlock(openVolume(block.Volume), block.Offset, block.Length, fileSize - done, sink,
                                  progress);
    } catch (const FormatError& error) {
      throw FormatError(what + ", volume " + std::to_string(block.Volume) + ": " + error.what());
    }
  }
  if (done != fileSize) {
    throw FormatError(what + ": its blocks hold " + std::to_string(done) + " bytes but FileSize is " +
                      std::to_string(fileSize));
  }
}

}  // namespace format
