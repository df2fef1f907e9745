#pragma once
// How evenly bytes spread over the 256 values: the order-0 entropy that tells text, code and
// program images (4 to 6.5 bits a byte) from random or already compressed data (close to 8).

#include <cstddef>
#include <cstdint>

namespace pkgtool {

// The order-0 entropy of `size` bytes at `data`, in bits a byte; 0 for no bytes.
double BitsPerByte(const std::uint8_t* data, std::size_t size);

}  // namespace pkgtool
