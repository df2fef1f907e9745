#pragma once
// The one place where GBK text meets the wide-character Windows API.
//
// Internal text is GBK (code page 936) in std::string. Every Windows call converts explicitly
// with code page 936 and calls the W function, so Chinese names come out right whatever the
// system's ANSI code page is.

#include <string>
#include <string_view>

namespace wintext {

constexpr unsigned kGbkCodePage = 936;

// GBK bytes to UTF-16. Byte sequences that are not valid GBK become U+FFFD-like replacement
// characters as Windows decides; the conversion never fails.
std::wstring ToWide(std::string_view gbk);

// UTF-16 to GBK. Characters without a GBK form become '?'.
std::string ToGbk(std::wstring_view wide);

// UTF-16 to GBK when GBK holds every character exactly (no '?', no look-alike such as "c" for
// "ç"); false, with `gbk` unchanged, when it does not.
bool ToGbkExact(std::wstring_view wide, std::string& gbk);

}  // namespace wintext
