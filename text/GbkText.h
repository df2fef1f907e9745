#pragma once
// Character stepping and ASCII-only case rules for GBK text.
//
// GBK is a double-byte encoding: a byte 0x81-0xFE starts a two-byte character whose second byte
// may lie in the ASCII range 0x40-0x7E, which holds the backslash and the letters. Every routine
// that looks for ASCII text inside GBK text, or folds ASCII case, steps over whole characters with
// these functions, so it never matches, splits at or folds the second byte of a Chinese character.
// Bytes below 0x40 (comma, quote, colon, percent sign, digits, blank) can never be second bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace gbk {

constexpr std::size_t npos = std::string_view::npos;

inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes of the character that starts at `pos`: 2 for a lead byte followed by another
// byte, else 1 (a lead byte at the very end of the text counts as one character).
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// Position of the first occurrence of `needle` that starts on a character boundary at or after
// `from` (which must itself be a boundary), or npos. Bytes are compared exactly.
std::size_t Find(std::string_view text, std::string_view needle, std::size_t from = 0);

// As Find, but ASCII letters A-Z/a-z compare without regard to case; every other byte, including
// both bytes of a Chinese character, must be equal.
std::size_t FindIgnoreAsciiCase(std::string_view text, std::string_view needle, std::size_t from = 0);

// Equality with ASCII-only case folding (the comparison rule for names, paths and settings).
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Copies with the single-byte ASCII letters folded; second bytes of Chinese characters unchanged.
std::string ToAsciiUpper(std::string_view text);
std::string ToAsciiLower(std::string_view text);

}  // namespace gbk
