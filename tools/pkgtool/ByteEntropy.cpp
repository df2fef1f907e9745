#include "ByteEntropy.h"

#include <cmath>

namespace pkgtool {

double BitsPerByte(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t counts[256] = {};
  for (std::size_t i = 0; i < size; ++i) ++counts[data[i]];
  double bits = 0;
  for (std::size_t count : counts) {
    if (count == 0) continue;
    const double share = static_cast<double>(count) / static_cast<double>(size);
    bits -= share * std::log2(share);
  }
  return bits;
}

}  // namespace pkgtool
