#include "format/LittleEndian.h"

#include <cstring>
#include <limits>

#include "format/FormatError.h"

namespace format {

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "dates are stored as IEEE-754 doubles");

void ByteReader::Fail(const char* field, const std::string& problem) const {
  throw FormatError(context_ + ": " + field + ": " + problem);
}

const std::uint8_t* ByteReader::Need(std::uint64_t length, const char* field) {
  if (length > Remaining()) {
    Fail(field, "needs " + std::to_string(length) + " bytes at offset " + std::to_string(position_) +
                    " but only " + std::to_string(Remaining()) + " remain");
  }
  const std::uint8_t* at = bytes_.data + position_;
  position_ += static_cast<std::size_t>(length);
  return at;
}

void ByteReader::Seek(std::uint64_t offset, const char* field) {
  if (offset > bytes_.size) {
    Fail(field, "offset " + std::to_string(offset) + " lies beyond the end (" + std::to_string(bytes_.size) +
                    " bytes)");
  }
  position_ = static_cast<std::size_t>(offset);
}

std::uint8_t ByteReader::U8(const char* field) { return *Need(1, field); }

std::uint16_t ByteReader::U16(const char* field) {
  const std::uint8_t* at = Need(2, field);
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t ByteReader::U32(const char* field) { return LoadU32(Need(4, field)); }

std::int32_t ByteReader::I32(const char* field) { return static_cast<std::int32_t>(U32(field)); }

std::int64_t ByteReader::I64(const char* field) {
  const std::uint8_t* at = Need(8, field);
  std::uint64_t value = LoadU32(at) | (static_cast<std::uint64_t>(LoadU32(at + 4)) << 32);
  return static_cast<std::int64_t>(value);
}

double ByteReader::F64(const char* field) {
  std::uint64_t bits = static_cast<std::uint64_t>(I64(field));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

ByteView ByteReader::Take(std::uint64_t length, const char* field) {
  const std::uint8_t* at = Need(length, field);
  return ByteView(at, static_cast<std::size_t>(length));
}

std::string ByteReader::String(const char* field) { return std::string(StringView(field)); }

std::string_view ByteReader::StringView(const char* field) {
  std::int32_t count = I32(field);
  if (count < 0) Fail(field, "negative string length " + std::to_string(count));
  if (static_cast<std::uint64_t>(count) > Remaining()) {
    Fail(field, "string length " + std::to_string(count) + " exceeds the " + std::to_string(Remaining()) +
                    " bytes that remain");
  }
  ByteView text = Take(static_cast<std::uint64_t>(count), field);
  return std::string_view(reinterpret_cast<const char*>(text.data), text.size);
}

std::string ByteReader::CountedField(const char* field) {
  ByteView raw = Take(kCountedFieldSize, field);
  // The length byte is at most 255 and the field holds 255 text bytes, so it always fits.
  return std::string(reinterpret_cast<const char*>(raw.data + 1), raw.data[0]);
}

void ByteWriter::U16(std::uint16_t value) {
  out_.push_back(static_cast<std::uint8_t>(value));
  out_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value) {
  std::uint8_t raw[4];
  StoreU32(raw, value);
  out_.insert(out_.end(), raw, raw + 4);
}

void ByteWriter::I64(std::int64_t value) {
  std::uint64_t bits = static_cast<std::uint64_t>(value);
  U32(static_cast<std::uint32_t>(bits));
  U32(static_cast<std::uint32_t>(bits >> 32));
}

void ByteWriter::F64(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  I64(static_cast<std::int64_t>(bits));
}

void ByteWriter::String(const std::string& text, const char* field) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw FormatError(std::string(field) + ": text of " + std::to_string(text.size()) + " bytes is too long");
  }
  I32(static_cast<std::int32_t>(text.size()));
  Append(ByteView(text));
}

void ByteWriter::CountedField(const std::string& text, const char* field) {
  if (text.size() > kCountedFieldMaxText) {
    throw FormatError(std::string(field) + ": text of " + std::to_string(text.size()) +
                      " bytes does not fit a counted string field (at most 255)");
  }
  std::size_t start = out_.size();
  out_.resize(start + kCountedFieldSize, 0);
  out_[start] = static_cast<std::uint8_t>(text.size());
  std::memcpy(out_.data() + start + 1, text.data(), text.size());
}

void ByteWriter::PatchU32(std::size_t offset, std::uint32_t value) { StoreU32(out_.data() + offset, value); }

std::uint32_t LoadU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void StoreU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Checked32(std::uint64_t value, const char* field) {
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    throw FormatError(std::string(field) + ": " + std::to_string(value) +
                      " does not fit its 32-bit field (packages and volumes stay below 4 GiB)");
  }
  return static_cast<std::uint32_t>(value);
}

std::string CutGbkText(const std::string& text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[end]);
    std::size_t length = (c >= 0x81 && c <= 0xFE && end + 1 < text.size()) ? 2 : 1;
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

}  // namespace format
