#include "PlatformText.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace pkgtool {

#ifdef _WIN32

namespace {

UINT CodePage(Charset charset) { return charset == Charset::Utf8 ? CP_UTF8 : 936; }

// One whole conversion through UTF-16, refusing invalid input and characters without a form
// (no best-fit substitutes, no default character).
bool ConvertWhole(Charset from, Charset to, const char* input, int length, std::string& output) {
  if (length == 0) return true;
  const int wideLength = MultiByteToWideChar(CodePage(from), MB_ERR_INVALID_CHARS, input, length, nullptr, 0);
  if (wideLength <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CodePage(from), MB_ERR_INVALID_CHARS, input, length, wide.data(), wideLength);
  BOOL usedDefault = FALSE;
  const DWORD flags = to == Charset::Gbk ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL* usedDefaultFlag = to == Charset::Gbk ? &usedDefault : nullptr;
  const int size = WideCharToMultiByte(CodePage(to), flags, wide.data(), wideLength, nullptr, 0, nullptr, usedDefaultFlag);
  if (size <= 0 || usedDefault) return false;
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CodePage(to), flags, wide.data(), wideLength, converted.data(), size, nullptr, usedDefaultFlag);
  output += converted;
  return true;
}

// The length of the character at `pos` in `from` text (a lone byte when it starts none).
std::size_t CharacterLength(Charset from, const std::string& text, std::size_t pos) {
  const unsigned char c = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (from == Charset::Utf8) {
    length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  } else if (c >= 0x81 && c <= 0xFE) {
    length = 2;
  }
  return pos + length <= text.size() ? length : text.size() - pos;
}

}  // namespace

bool ConvertText(Charset from, Charset to, const std::string& input, std::string& output, std::size_t& failedAt) {
  if (ConvertWhole(from, to, input.data(), static_cast<int>(input.size()), output)) return true;
  // Find the culprit one character at a time, keeping what converts before it.
  for (std::size_t pos = 0; pos < input.size();) {
    const std::size_t length = CharacterLength(from, input, pos);
    if (!ConvertWhole(from, to, input.data() + pos, static_cast<int>(length), output)) {
      failedAt = pos;
      return false;
    }
    pos += length;
  }
  failedAt = input.size();
  return false;
}

#else

namespace {

// One iconv conversion descriptor, closed on destruction.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Convert(const std::string& input, std::string& output, std::size_t& failedAt) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      char buffer[1024];
      char* out = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
      output.append(buffer, static_cast<std::size_t>(out - buffer));
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        failedAt = input.size() - inLeft;
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t handle_;
};

}  // namespace

bool ConvertText(Charset from, Charset to, const std::string& input, std::string& output, std::size_t& failedAt) {
  static thread_local Converter toGbk("GBK", "UTF-8");
  static thread_local Converter toUtf8("UTF-8", "GBK");
  if (from == to) {
    output += input;
    return true;
  }
  return (to == Charset::Gbk ? toGbk : toUtf8).Convert(input, output, failedAt);
}

#endif

}  // namespace pkgtool
