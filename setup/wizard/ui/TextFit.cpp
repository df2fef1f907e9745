#include "wizard/ui/TextFit.h"

#include <algorithm>

namespace ui {

TTextFit FitText(int largest, int smallest, std::size_t pieces,
                 const std::function<bool(int height, std::size_t kept, bool ellipsis)>& fits) {
  smallest = std::min(smallest, largest);
  for (int height = largest; height >= smallest; --height) {
    if (fits(height, pieces, false)) return {height, pieces, false};
  }
  // The most pieces that fit: `low` always fits (none, or a count that was tried), `high` never
  // does beyond what was tried.
  std::size_t low = 0;
  std::size_t high = pieces;
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (fits(smallest, middle, true)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return {smallest, low, true};
}

int SmallestFittedHeight(int height) {
  constexpr int kLegible = 10;
  if (height <= kLegible) return height;
  return std::max(kLegible, (height * 3 + 3) / 4);
}

}  // namespace ui
