#pragma once
// Pictures scaled with a smooth filter: a tent (linear) filter, widened to the source pixels an
// output pixel covers when the picture shrinks, so that enlarging interpolates and shrinking
// averages. Pure: pixels in, pixels out.

#include <cstdint>
#include <vector>

namespace ui {

// `source`: sourceWidth x sourceHeight pixels of four 8-bit channels (any order; premultiplied
// alpha stays premultiplied), rows top to bottom. Returns width x height pixels; empty when a
// size is not positive or the source is too small for its size.
std::vector<std::uint32_t> Resample(const std::vector<std::uint32_t>& source, int sourceWidth, int sourceHeight,
                                    int width, int height);

}  // namespace ui
