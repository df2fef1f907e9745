#pragma once
// Conversion between UTF-8 and GBK (code page 936), the one piece of text handling that differs
// between Linux (glibc's iconv, whose "GBK" is that code page) and Windows (the system's code
// page 936 tables); PlatformText.cpp holds both.

#include <cstddef>
#include <string>

namespace pkgtool {

enum class Charset { Utf8, Gbk };

// Converts all of `input` and appends the result to `output`. Returns false, with `failedAt` set
// to the byte offset in `input` of the first character that is not valid `from` text or has no
// `to` form; `output` then holds the conversion of what came before it.
bool ConvertText(Charset from, Charset to, const std::string& input, std::string& output, std::size_t& failedAt);

}  // namespace pkgtool
