#pragma once
// Explicit little-endian reading and writing of the fields of every stored structure.
//
// Records are never copied to or from memory as C++ structs: each field is read or written on its
// own, with its stored width, so the layouts do not depend on the compiler, padding or pointer size.
//
// Two kinds of stored text (both GBK bytes, never terminated):
//   string               int32 byte count (0 = empty), then that many bytes
//   counted string field  256 bytes: one length byte (0-255), then 255 bytes of which that many
//                         are the text and the rest zero

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "format/Bytes.h"

namespace format {

constexpr std::size_t kCountedFieldSize = 256;
constexpr std::size_t kCountedFieldMaxText = 255;

// Reads fields from a view, checking every length against the bytes that exist. A failed read
// throws FormatError naming `context` (the structure being read) and the field.
class ByteReader {
 public:
  ByteReader(ByteView bytes, std::string context) : bytes_(bytes), context_(std::move(context)) {}

  // The structure being read, for error messages ("settings block, file entry 3").
  void SetContext(std::string context) { context_ = std::move(context); }

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size - position_; }
  std::size_t Size() const { return bytes_.size; }
  // Moves to `offset`, which may be the very end but not beyond it.
  void Seek(std::uint64_t offset, const char* field);

  std::uint8_t U8(const char* field);
  std::uint16_t U16(const char* field);
  std::uint32_t U32(const char* field);
  std::int32_t I32(const char* field);
  std::int64_t I64(const char* field);
  double F64(const char* field);
  ByteView Take(std::uint64_t length, const char* field);
  void Skip(std::uint64_t length, const char* field) { Take(length, field); }
  std::string String(const char* field);
  // The same text as String, viewed in the bytes being read (valid as long as they are).
  std::string_view StringView(const char* field);
  std::string CountedField(const char* field);

  // Throws FormatError "<context>: <field>: <problem>".
  [[noreturn]] void Fail(const char* field, const std::string& problem) const;

 private:
  const std::uint8_t* Need(std::uint64_t length, const char* field);

  ByteView bytes_;
  std::string context_;
  std::size_t position_ = 0;
};

// Appends fields to a byte buffer.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  std::size_t Position() const { return out_.size(); }

  void U8(std::uint8_t value) { out_.push_back(value); }
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void I64(std::int64_t value);
  void F64(double value);
  void Append(ByteView bytes) { out_.insert(out_.end(), bytes.data, bytes.data + bytes.size); }
  // Throws FormatError when the text is longer than a 32-bit count can say.
  void String(const std::string& text, const char* field);
  // Throws FormatError naming `field` when the text is longer than 255 bytes.
  void CountedField(const std::string& text, const char* field);
  // Overwrites a 32-bit value written earlier at `offset` (back-patching sizes and offsets).
  void PatchU32(std::size_t offset, std::uint32_t value);

 private:
  Bytes& out_;
};

// Little-endian values at a position of a buffer, for the fixed-size structures.
std::uint32_t LoadU32(const std::uint8_t* at);
void StoreU32(std::uint8_t* at, std::uint32_t value);

// Checks that a size or offset computed while writing fits the 32-bit field that stores it.
std::uint32_t Checked32(std::uint64_t value, const char* field);

// Cuts GBK text to at most `maxBytes` bytes without splitting a double-byte character.
std::string CutGbkText(const std::string& text, std::size_t maxBytes);

}  // namespace format
