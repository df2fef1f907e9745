#pragma once
// The codec library (liblzma) as the decompressor uses it: loaded from the full path a caller
// names, kept while later calls name the same path, unloaded with the module.

#include <windows.h>

#include <lzma.h>

#include "../common/ModuleSupport.h"
#include "../../format/ModulePayloadReader.h"

namespace unmxzip {

// The liblzma entry points and the continuation state of the shared payload reader.
using format::module_payload::CodecFunctions;
using format::module_payload::Continuation;

// Owns one loaded library and the one decoder state made through it. The decoder is kept between
// calls, so its dictionary and tables are allocated once, not once per piece; it ends before its
// library is unloaded. Not thread-safe: the module serialises its calls.
class CodecLibrary {
 public:
  CodecLibrary() = default;
  ~CodecLibrary() { Unload(); }
  CodecLibrary(const CodecLibrary&) = delete;
  CodecLibrary& operator=(const CodecLibrary&) = delete;

  // The entry points of the library at `gbkPath` (zero-terminated GBK text), loading it unless
  // it is the one already loaded; a library loaded from another path is unloaded once the new
  // one is in. Null when the path is not a full path ("X:\..." or "\\server\..."), the library
  // cannot be loaded, or lacks an entry point; the library loaded before then stays.
  const CodecFunctions* Get(const char* gbkPath);

  // The decoder state kept for the library Get last returned, and how a continued piece may go on
  // from it; valid until the next Get (a new library starts with none).
  lzma_stream* Stream() { return &stream_; }
  Continuation& Chain() { return chain_; }

  // Forgets the library without unloading it: at process exit Windows unloads everything itself,
  // and FreeLibrary must not be called then.
  void Abandon() { module_ = nullptr; }

 private:
  void Unload();

  HMODULE module_ = nullptr;
  modules::WideText path_;
  CodecFunctions functions_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  Continuation chain_;
};

}  // namespace unmxzip
