#include "XzTestEncoder.h"

#include <lzma.h>

#include <stdexcept>

#include "win32/GbkWide.h"

namespace moduletest {

XzTestEncoder::XzTestEncoder(const std::string& codecPath)
    : module_(LoadLibraryW(wintext::ToWide(codecPath).c_str())) {
  if (module_ == nullptr) throw std::runtime_error("cannot load " + codecPath);
  bufferBound_ = reinterpret_cast<void*>(GetProcAddress(module_, "lzma_stream_buffer_bound"));
  easyBufferEncode_ = reinterpret_cast<void*>(GetProcAddress(module_, "lzma_easy_buffer_encode"));
  if (bufferBound_ == nullptr || easyBufferEncode_ == nullptr) {
    FreeLibrary(module_);
    throw std::runtime_error(codecPath + " lacks the encoder");
  }
}

XzTestEncoder::~XzTestEncoder() { FreeLibrary(module_); }

format::Bytes XzTestEncoder::Encode(format::ByteView piece, std::uint32_t preset, int check) const {
  const auto bound = reinterpret_cast<decltype(&lzma_stream_buffer_bound)>(bufferBound_);
  const auto encode = reinterpret_cast<decltype(&lzma_easy_buffer_encode)>(easyBufferEncode_);
  format::Bytes out(bound(piece.size));
  size_t written = 0;
  if (encode(preset, static_cast<lzma_check>(check), nullptr, piece.data, piece.size, out.data(), &written, out.size()) !=
      LZMA_OK) {
    throw std::runtime_error("xz encoding failed");
  }
  out.resize(written);
  return out;
}

}  // namespace moduletest
