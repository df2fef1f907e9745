#include "wizard/ui/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ui {
namespace {

// The source pixels one output pixel draws on, and how much each counts (the weights add up to 1).
struct TTaps {
  int First = 0;
  std::vector<float> Weights;
};

std::vector<TTaps> TapsFor(int sourceLength, int length) {
  std::vector<TTaps> taps(static_cast<std::size_t>(length));
  const double scale = static_cast<double>(length) / sourceLength;
  // Enlarging: the neighbours either side; shrinking: every source pixel the output one covers.
  const double radius = scale < 1.0 ? 1.0 / scale : 1.0;
  for (int i = 0; i < length; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const int first = static_cast<int>(std::ceil(centre - radius));
    const int last = static_cast<int>(std::floor(centre + radius));
    const auto weightOf = [&](int x) { return std::max(0.0, 1.0 - std::fabs(x - centre) / radius); };
    double total = 0.0;
    for (int x = first; x <= last; ++x) total += weightOf(x);
    TTaps& tap = taps[static_cast<std::size_t>(i)];
    tap.First = std::clamp(first, 0, sourceLength - 1);
    const int end = std::clamp(last, tap.First, sourceLength - 1);
    tap.Weights.assign(static_cast<std::size_t>(end - tap.First + 1), 0.0f);
    if (total <= 0.0) continue;
    // Beyond the picture's edge its edge pixels count in their place.
    for (int x = first; x <= last; ++x) {
      const int clamped = std::clamp(x, tap.First, end);
      tap.Weights[static_cast<std::size_t>(clamped - tap.First)] += static_cast<float>(weightOf(x) / total);
    }
  }
  return taps;
}

std::uint32_t Blend(const std::uint32_t* pixels, std::size_t stride, const TTaps& tap) {
  float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (std::size_t k = 0; k < tap.Weights.size(); ++k) {
    const std::uint32_t pixel = pixels[(static_cast<std::size_t>(tap.First) + k) * stride];
    const float weight = tap.Weights[k];
    for (int c = 0; c < 4; ++c) channels[c] += weight * static_cast<float>((pixel >> (8 * c)) & 0xFF);
  }
  std::uint32_t result = 0;
  for (int c = 0; c < 4; ++c) {
    const long value = std::lround(channels[c]);
    result |= static_cast<std::uint32_t>(std::clamp(value, 0L, 255L)) << (8 * c);
  }
  return result;
}

}  // namespace

std::vector<std::uint32_t> Resample(const std::vector<std::uint32_t>& source, int sourceWidth, int sourceHeight,
                                    int width, int height) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return {};
  const std::size_t sourceWide = static_cast<std::size_t>(sourceWidth);
  const std::size_t sourceHigh = static_cast<std::size_t>(sourceHeight);
  const std::size_t wide = static_cast<std::size_t>(width);
  const std::size_t high = static_cast<std::size_t>(height);
  if (source.size() < sourceWide * sourceHigh) return {};
  // Rows first, into the new width; then columns, into the new height.
  const std::vector<TTaps> across = TapsFor(sourceWidth, width);
  std::vector<std::uint32_t> rows(wide * sourceHigh);
  for (std::size_t y = 0; y < sourceHigh; ++y) {
    const std::uint32_t* line = &source[y * sourceWide];
    for (std::size_t x = 0; x < wide; ++x) rows[y * wide + x] = Blend(line, 1, across[x]);
  }
  const std::vector<TTaps> down = TapsFor(sourceHeight, height);
  std::vector<std::uint32_t> result(wide * high);
  for (std::size_t y = 0; y < high; ++y) {
    for (std::size_t x = 0; x < wide; ++x) result[y * wide + x] = Blend(&rows[x], wide, down[y]);
  }
  return result;
}

}  // namespace ui
