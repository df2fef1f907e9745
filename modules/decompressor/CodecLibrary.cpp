#include "CodecLibrary.h"

#include <utility>

namespace unmxzip {

namespace {

// Windows would search its DLL search path for anything but a drive or UNC path.
bool IsFullPath(const wchar_t* path) {
  const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  const wchar_t drive = path[0];
  if (((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) && path[1] == L':') {
    return isSeparator(path[2]);
  }
  return isSeparator(path[0]) && isSeparator(path[1]) && path[2] != L'\0';
}

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace

void CodecLibrary::Unload() {
  if (module_ != nullptr) {
    // The decoder's memory came from the library's allocator: it goes before the library does.
    functions_.End(&stream_);
    stream_ = LZMA_STREAM_INIT;
    chain_ = Continuation();
    FreeLibrary(module_);
  }
  module_ = nullptr;
}

const CodecFunctions* CodecLibrary::Get(const char* gbkPath) {
  modules::WideText path = modules::WideText::FromGbk(gbkPath);
  if (path.Empty()) return nullptr;
  if (module_ != nullptr && path.Equals(path_)) return &functions_;
  if (!IsFullPath(path.Get())) return nullptr;

  HMODULE module = LoadLibraryW(path.Get());
  if (module == nullptr) return nullptr;
  CodecFunctions functions;
  if (!Resolve(module, "lzma_stream_decoder", functions.StreamDecoder) ||
      !Resolve(module, "lzma_raw_decoder", functions.RawDecoder) || !Resolve(module, "lzma_code", functions.Code) ||
      !Resolve(module, "lzma_end", functions.End) || !Resolve(module, "lzma_crc32", functions.Crc32)) {
    FreeLibrary(module);
    return nullptr;
  }
  Unload();
  module_ = module;
  path_ = std::move(path);
  functions_ = functions;
  return &functions_;
}

}  // namespace unmxzip
