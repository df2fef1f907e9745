// Agreement and readme files come with packages from anywhere: the encoding detection, the
// UTF-16 conversion and the HTML-to-text routine must take any bytes without crashing or reading
// outside them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/DocumentText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto passGbkOn = [](std::string_view gbk) { return std::string(gbk); };
  for (bool html : {false, true}) {
    const std::string text = doctext::DecodeToUtf8(bytes, html, passGbkOn);
    if (html) doctext::HtmlToText(text);
  }
  doctext::HtmlToText(bytes);
  return 0;
}
