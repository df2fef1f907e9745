#pragma once
// How a text is fitted into the box of a label that cannot grow: the largest font that holds the
// whole text, else the smallest font with as much of the text as fits, followed by an ellipsis.
// Pure: the caller measures.

#include <cstddef>
#include <functional>

namespace ui {

struct TTextFit {
  int Height = 0;          // the font height chosen, in design pixels (positive)
  std::size_t Kept = 0;    // how many pieces of the text are shown
  bool Ellipsis = false;   // the pieces shown are followed by an ellipsis
};

// `fits(height, kept, ellipsis)`: whether the first `kept` of the text's `pieces` pieces (the
// whole text when kept == pieces and !ellipsis), followed by an ellipsis when asked, fit the box
// in a font of `height`. A font fits better the smaller it is, and fewer pieces fit better than
// more. Tries `largest` first, then each smaller height down to `smallest`; when the whole text
// fits none, keeps the most pieces that fit at `smallest` (possibly none, the ellipsis alone).
// Heights are positive; `smallest` above `largest` counts as `largest`.
TTextFit FitText(int largest, int smallest, std::size_t pieces,
                 const std::function<bool(int height, std::size_t kept, bool ellipsis)>& fits);

// The smallest height a text of `height` design pixels may shrink to: three quarters of it, and
// never below 10, where Chinese characters stop being legible (a height below that stays).
int SmallestFittedHeight(int height);

}  // namespace ui
