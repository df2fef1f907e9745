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
#include "../../format/ModulePayloadReader.h"

#include <cstdint>
#include <cstring>

extern "C" {
__declspec(dllexport) BOOL WINAPI unMxZipBuff(const void* payload, DWORD payloadLength, void** decoded,
                                              DWORD* decodedLength, const char* codecPath);
__declspec(dllexport) void WINAPI FreeMxZipBuff(void* decoded);
}

namespace unmxzip {
namespace {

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

// The shared reader's room for the piece: the kept buffer when it is large enough, else a
// replacement (its old contents are of no use) or, while an .xz stream decodes, a grown one.
struct PieceRoom {
  HeapBuffer* Buffer;
  bool Grown;
};

std::uint8_t* Reserve(void* context, size_t atLeast, size_t keep, size_t& capacity) {
  PieceRoom& room = *static_cast<PieceRoom*>(context);
  HeapBuffer& buffer = *room.Buffer;
  if (buffer.Capacity() < atLeast) {
    if (keep == 0 ? !buffer.Renew(atLeast) : !buffer.Resize(atLeast)) return nullptr;
    room.Grown = room.Grown || keep != 0;
  }
  capacity = buffer.Capacity();
  return buffer.Data();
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
  unmxzip::PieceRoom room{&out, false};
  const format::module_payload::PieceBuffer buffer{&unmxzip::Reserve, &room};
  const format::module_payload::Decoded piece = format::module_payload::DecodePayload(
      *codec, unmxzip::g_codec.Stream(), unmxzip::g_codec.Chain(), unmxzip::PrimerOf(unmxzip::g_self, *codec),
      static_cast<const std::uint8_t*>(payload), payloadLength, buffer);
  // Give back the unused part of a buffer grown by doubling.
  if (piece.Result != format::module_payload::Status::kDecoded || (room.Grown && !out.Resize(piece.Size))) {
    out.Swap(unmxzip::g_spare);  // kept for the next call
    return FALSE;
  }
  const size_t size = piece.Size;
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
