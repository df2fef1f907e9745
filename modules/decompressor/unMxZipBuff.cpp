// The decompressor module's exports: one method-2 payload (format/ModulePayload.h: stored bytes,
// raw LZMA2 with or without the module's primer, or one xz stream from packages written earlier)
// in, one buffer of decoded file data out, from the process heap so that FreeMxZipBuff can
// release it.
//
// A caller decodes piece after piece, each released before the next is asked for: the decoder
// state and one released buffer are kept for the next call, so a whole install allocates its
// dictionary and output buffer once instead of once per piece, and a continued piece goes on
// from the state its predecessor left.
#include "unmxzip.h"

#include "CodecLibrary.h"
#include "ModulePrimer.h"
#include "../../format/ModulePayload.h"

#include <cstdint>
#include <cstring>

extern "C" {
__declspec(dllexport) BOOL WINAPI unMxZipBuff(const void* payload, DWORD payloadLength, void** decoded,
                                              DWORD* decodedLength, const char* codecPath);
__declspec(dllexport) void WINAPI FreeMxZipBuff(void* decoded);
}

namespace unmxzip {
namespace {

// Enough for streams written with any xz preset (preset 9 uses a 64 MiB dictionary).
constexpr std::uint64_t kDecoderMemoryLimit = 256u << 20;
constexpr size_t kFirstCapacity = 256u << 10;

modules::Lock g_lock;
CodecLibrary g_codec;  // guarded by g_lock
HMODULE g_self = nullptr;  // this module, whose resources hold the primer

// A growing buffer on the process heap; freed unless handed out with Release().
class HeapBuffer {
 public:
  HeapBuffer() = default;
  ~HeapBuffer() {
    if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, data_);
  }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  std::uint8_t* Data() { return data_; }
  size_t Capacity() const { return capacity_; }

  // Grows or shrinks to `capacity` bytes (at least 1), keeping the contents up to the smaller
  // size. False when the heap refuses; the old buffer then stays.
  bool Resize(size_t capacity) {
    if (capacity == 0) capacity = 1;
    void* moved = data_ == nullptr ? HeapAlloc(GetProcessHeap(), 0, capacity)
                                   : HeapReAlloc(GetProcessHeap(), 0, data_, capacity);
    if (moved == nullptr) return false;
    data_ = static_cast<std::uint8_t*>(moved);
    capacity_ = capacity;
    return true;
  }

  // Replaces the contents by a fresh buffer of `capacity` bytes, without copying the old ones.
  bool Renew(size_t capacity) {
    if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, Release());
    return Resize(capacity);
  }

  void* Release() {
    void* data = data_;
    data_ = nullptr;
    capacity_ = 0;
    return data;
  }

  // Takes over `data`, a block of the process heap, when holding none; false otherwise.
  bool Adopt(void* data) {
    if (data_ != nullptr) return false;
    const SIZE_T capacity = HeapSize(GetProcessHeap(), 0, data);
    if (capacity == static_cast<SIZE_T>(-1)) return false;
    data_ = static_cast<std::uint8_t*>(data);
    capacity_ = capacity;
    return true;
  }

  void Swap(HeapBuffer& other) {
    std::uint8_t* data = data_;
    const size_t capacity = capacity_;
    data_ = other.data_;
    capacity_ = other.capacity_;
    other.data_ = data;
    other.capacity_ = capacity;
  }

 private:
  std::uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
};

HeapBuffer g_spare;  // the last buffer handed back, for the next call; guarded by g_lock

// Reads one variable-length integer of the .xz format (7 bits a byte, low bits first).
bool ReadVli(const std::uint8_t*& at, const std::uint8_t* end, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 63 && at < end; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The decoded size that the stream's index records, read from the stream footer back; 0 when
// the payload does not end in a readable index. Only a hint for sizing the output buffer (the
// decoder checks the index itself): a payload decoded in one allocation avoids the copies and the
// fresh pages of a growing buffer.
std::uint64_t RecordedSize(const std::uint8_t* payload, size_t length) {
  constexpr size_t kFooterSize = 12;
  if (length < 2 * kFooterSize || payload[length - 2] != 'Y' || payload[length - 1] != 'Z') return 0;
  const std::uint8_t* footer = payload + length - kFooterSize;
  const std::uint64_t indexSize = (static_cast<std::uint64_t>(footer[4]) | static_cast<std::uint64_t>(footer[5]) << 8 |
                                   static_cast<std::uint64_t>(footer[6]) << 16 |
                                   static_cast<std::uint64_t>(footer[7]) << 24) * 4 + 4;
  if (indexSize > length - 2 * kFooterSize) return 0;
  const std::uint8_t* at = footer - indexSize;
  const std::uint8_t* end = footer - 4;  // the index's CRC32
  std::uint64_t records = 0;
  if (*at++ != 0x00 || !ReadVli(at, end, records)) return 0;
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < records; ++i) {
    std::uint64_t unpaddedSize = 0;
    std::uint64_t uncompressedSize = 0;
    if (!ReadVli(at, end, unpaddedSize) || !ReadVli(at, end, uncompressedSize)) return 0;
    total += uncompressedSize;
    if (total > kMaxDecodedPiece) return 0;
  }
  return total;
}

// Decodes the stream at the start of the payload into `out`, which may already hold a buffer
// from an earlier call; `size` receives the decoded length. `stream` is the kept decoder state,
// started afresh here (which reuses its allocations). False unless the stream is complete and
// intact and holds at most kMaxDecodedPiece bytes. Bytes after the stream's end are ignored, as
// pkgtool's reader and the zlib method ignore them.
bool DecodeXz(const CodecFunctions& codec, lzma_stream* stream, const std::uint8_t* payload, size_t payloadLength,
              HeapBuffer& out, size_t& size) {
  // No LZMA_CONCATENATED: decoding stops at the end of the first stream.
  if (codec.StreamDecoder(stream, kDecoderMemoryLimit, 0) != LZMA_OK) return false;
  stream->next_in = payload;
  stream->avail_in = payloadLength;

  // A limit one byte above the maximum tells a piece of exactly the maximum from a larger one.
  constexpr size_t kLimit = static_cast<size_t>(kMaxDecodedPiece) + 1;
  // One byte more than the recorded size, so that the decoder meets the stream's end before the
  // buffer is full. A kept buffer that is large enough serves as it is; one too small is replaced,
  // not grown, as its old contents are of no use.
  const size_t wanted = static_cast<size_t>(RecordedSize(payload, payloadLength)) + 1;
  if (out.Capacity() < wanted && !out.Renew(wanted)) return false;
  bool doubled = false;
  size = 0;
  for (;;) {
    if (size == out.Capacity()) {
      if (out.Capacity() >= kLimit) return false;
      size_t capacity = out.Capacity() < kFirstCapacity ? kFirstCapacity : out.Capacity() * 2;
      if (capacity > kLimit) capacity = kLimit;
      if (!out.Resize(capacity)) return false;
      doubled = true;
    }
    stream->next_out = out.Data() + size;
    stream->avail_out = out.Capacity() - size;
    const lzma_ret result = codec.Code(stream, LZMA_FINISH);
    size = out.Capacity() - stream->avail_out;
    if (result == LZMA_STREAM_END) break;
    // LZMA_BUF_ERROR: the payload ended inside the stream.
    if (result != LZMA_OK) return false;
  }
  if (size > kMaxDecodedPiece) return false;
  // Give back the unused part of the last doubling.
  return !doubled || out.Resize(size);
}

namespace layout = format::module_payload;

// Decodes a stored, fresh, continued or primed payload into `out` (which may hold a kept
// buffer); `size` receives the piece's length. `chain` says whether the decoder state may be continued and is
// updated for the next call: a piece that fails leaves none to continue. False unless the payload
// is complete, decodes to exactly the size its header names with no input left, and matches its
// CRC-32, and a continued piece follows the piece it names.
bool DecodeCompact(const CodecFunctions& codec, lzma_stream* stream, Continuation& chain, const std::uint8_t* payload,
                   size_t payloadLength, HeapBuffer& out, size_t& size) {
  const Continuation before = chain;
  chain = Continuation();
  if (payloadLength < layout::kCommonHeaderSize) return false;
  const std::uint8_t kind = payload[0];
  const std::uint32_t pieceSize = layout::ReadLe32(payload + 1);
  const std::uint32_t crc = layout::ReadLe32(payload + 5);
  if (pieceSize > kMaxDecodedPiece) return false;
  size_t header = layout::kCommonHeaderSize;
  if (kind == layout::kStored) {
    if (payloadLength - header != pieceSize) return false;
  } else if (kind == layout::kFresh || kind == layout::kPrimed) {
    header = kind == layout::kFresh ? layout::kFreshHeaderSize : layout::kPrimedHeaderSize;
    if (payloadLength < header) return false;
    lzma_options_lzma options;
    std::memset(&options, 0, sizeof options);
    options.dict_size = layout::DictionarySizeOf(payload[layout::kCommonHeaderSize]);
    if (options.dict_size == 0) return false;
    if (kind == layout::kPrimed) {
      // The decoder copies the primer into its dictionary; the piece's matches reach into it.
      const Primer& primer = PrimerOf(g_self, codec);
      if (primer.Size == 0 || layout::ReadLe32(payload + layout::kCommonHeaderSize + 1) != primer.Crc) return false;
      options.preset_dict = primer.Data;
      options.preset_dict_size = primer.Size;
    }
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (codec.RawDecoder(stream, filters) != LZMA_OK) return false;
  } else if (kind == layout::kContinued) {
    header = layout::kContinuedHeaderSize;
    if (payloadLength < header) return false;
    if (!before.Possible || layout::ReadLe32(payload + layout::kCommonHeaderSize) != before.PreviousCrc) return false;
  } else {
    return false;
  }
  if (kind != layout::kStored && !layout::ChunksSpan(payload + header, payloadLength - header, pieceSize)) return false;

  // One byte beyond the piece tells a payload that decodes to more. A kept buffer that is large
  // enough serves as it is; one too small is replaced, as its old contents are of no use.
  const size_t capacity = static_cast<size_t>(pieceSize) + 1;
  if (out.Capacity() < capacity && !out.Renew(capacity)) return false;
  bool ended = false;
  if (kind == layout::kStored) {
    if (pieceSize > 0) std::memcpy(out.Data(), payload + header, pieceSize);
  } else {
    stream->next_in = payload + header;
    stream->avail_in = payloadLength - header;
    stream->next_out = out.Data();
    stream->avail_out = capacity;
    for (;;) {
      const lzma_ret result = codec.Code(stream, LZMA_RUN);
      if (result == LZMA_STREAM_END) {
        ended = true;
        break;
      }
      if (result != LZMA_OK) return false;  // damaged; LZMA_BUF_ERROR: no progress possible
      if (stream->avail_in == 0 || stream->avail_out == 0) break;
    }
    if (stream->avail_in != 0 || capacity - stream->avail_out != pieceSize) return false;
  }
  if (codec.Crc32(out.Data(), pieceSize, 0) != crc) return false;
  chain.Possible = kind != layout::kStored && !ended;
  chain.PreviousCrc = crc;
  size = pieceSize;
  return true;
}

bool IsXzStream(const std::uint8_t* payload, size_t payloadLength) {
  return payloadLength >= sizeof layout::kXzMagic && std::memcmp(payload, layout::kXzMagic, sizeof layout::kXzMagic) == 0;
}

}  // namespace
}  // namespace unmxzip

BOOL WINAPI unMxZipBuff(const void* payload, DWORD payloadLength, void** decoded, DWORD* decodedLength,
                       const char* codecPath) {
  if (decoded == nullptr || decodedLength == nullptr) return FALSE;
  *decoded = nullptr;
  *decodedLength = 0;
  if (payload == nullptr && payloadLength != 0) return FALSE;
  modules::Lock::Held held(unmxzip::g_lock);
  const unmxzip::CodecFunctions* codec = unmxzip::g_codec.Get(codecPath);
  if (codec == nullptr) return FALSE;
  unmxzip::HeapBuffer out;
  out.Swap(unmxzip::g_spare);
  size_t size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(payload);
  unmxzip::Continuation& chain = unmxzip::g_codec.Chain();
  bool decodedWhole = false;
  if (unmxzip::IsXzStream(bytes, payloadLength)) {
    chain = unmxzip::Continuation();  // an xz stream ends its decoder state
    decodedWhole = unmxzip::DecodeXz(*codec, unmxzip::g_codec.Stream(), bytes, payloadLength, out, size);
  } else {
    decodedWhole = unmxzip::DecodeCompact(*codec, unmxzip::g_codec.Stream(), chain, bytes, payloadLength, out, size);
  }
  if (!decodedWhole) {
    out.Swap(unmxzip::g_spare);  // kept for the next call
    return FALSE;
  }
  *decodedLength = static_cast<DWORD>(size);
  *decoded = out.Release();
  return TRUE;
}

void WINAPI FreeMxZipBuff(void* decoded) {
  if (decoded == nullptr) return;
  modules::Lock::Held held(unmxzip::g_lock);
  // One buffer is kept for the next call; any further one goes back to the heap.
  if (!unmxzip::g_spare.Adopt(decoded)) HeapFree(GetProcessHeap(), 0, decoded);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  // At process exit (reserved non-null) the codec library may already be gone and FreeLibrary
  // must not be called; when the module alone is unloaded, the codec library goes with it.
  if (reason == DLL_PROCESS_ATTACH) unmxzip::g_self = static_cast<HMODULE>(instance);
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) unmxzip::g_codec.Abandon();
  return TRUE;
}
