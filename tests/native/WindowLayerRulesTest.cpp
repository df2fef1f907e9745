// The window layer's pure rules: how a text is fitted into a label's box, and how a picture is
// scaled smoothly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "wizard/ui/Geometry.h"
#include "wizard/ui/Resample.h"
#include "wizard/ui/TextFit.h"

namespace {

TEST(ScaleDesign, RoundsToTheNearestPixelAndMeasuredSizesUp) {
  struct Case {
    int design, dpi, scaled;
  } cases[] = {{75, 96, 75}, {75, 144, 113}, {75, 192, 150}, {-12, 144, -18}, {-12, 120, -15}, {511, 144, 767}, {1, 144, 2}};
  for (const Case& c : cases) EXPECT_EQ(ui::ScaleDesign(c.design, c.dpi), c.scaled) << c.design << " at " << c.dpi;
  // A size measured on the screen and scaled back is never smaller than measured.
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    for (int pixels = 0; pixels < 400; ++pixels) {
      ASSERT_GE(ui::ScaleDesign(ui::DesignFromScreen(pixels, dpi), dpi), pixels) << pixels << " at " << dpi;
    }
  }
}

// A box that holds `capacity` units of text: a piece of the text is `height` units wide, the
// ellipsis one piece.
auto BoxOf(int capacity) {
  return [capacity](int height, std::size_t kept, bool ellipsis) {
    return static_cast<int>(kept + (ellipsis ? 1 : 0)) * height <= capacity;
  };
}

TEST(FitText, TakesTheLargestFontThatHoldsTheTextElseTheMostTextThatFits) {
  struct Case {
    const char* what;
    int capacity;
    std::size_t pieces;
    ui::TTextFit fit;
  } cases[] = {
      {"fits in its own font", 200, 10, {16, 10, false}},
      {"exactly fits", 160, 10, {16, 10, false}},
      {"a smaller font holds it", 140, 10, {14, 10, false}},
      {"the smallest font holds it", 120, 10, {12, 10, false}},
      {"cut with an ellipsis in the smallest font", 100, 10, {12, 7, true}},
      {"only the ellipsis", 12, 10, {12, 0, true}},
      {"not even the ellipsis", 5, 10, {12, 0, true}},
      {"an empty text", 0, 0, {16, 0, false}},
  };
  for (const auto& c : cases) {
    const ui::TTextFit fit = ui::FitText(16, 12, c.pieces, BoxOf(c.capacity));
    EXPECT_EQ(fit.Height, c.fit.Height) << c.what;
    EXPECT_EQ(fit.Kept, c.fit.Kept) << c.what;
    EXPECT_EQ(fit.Ellipsis, c.fit.Ellipsis) << c.what;
  }
}

TEST(FitText, AsksFewMeasurementsForALongText) {
  int asked = 0;
  const auto box = BoxOf(1200);
  ui::FitText(16, 12, 1000, [&](int height, std::size_t kept, bool ellipsis) {
    ++asked;
    return box(height, kept, ellipsis);
  });
  EXPECT_LE(asked, 5 + 11);  // five heights, then halving a thousand pieces
}

TEST(FitText, ShrinksToThreeQuartersButNotBelowTen) {
  EXPECT_EQ(ui::SmallestFittedHeight(16), 12);
  EXPECT_EQ(ui::SmallestFittedHeight(12), 10);
  EXPECT_EQ(ui::SmallestFittedHeight(24), 18);
  EXPECT_EQ(ui::SmallestFittedHeight(9), 9);
}

std::uint32_t Grey(int value) {
  const auto v = static_cast<std::uint32_t>(value);
  return 0xFF000000u | (v << 16) | (v << 8) | v;
}
int GreyOf(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

TEST(Resample, KeepsAPlainPictureAndItsEdgesWhateverTheSize) {
  const std::vector<std::uint32_t> plain(6 * 4, 0x80402010u);
  for (const auto& size : {std::pair<int, int>{6, 4}, {9, 6}, {12, 8}, {3, 2}, {1, 1}, {13, 3}}) {
    const std::vector<std::uint32_t> scaled = ui::Resample(plain, 6, 4, size.first, size.second);
    ASSERT_EQ(scaled.size(), static_cast<std::size_t>(size.first * size.second));
    for (std::uint32_t pixel : scaled) EXPECT_EQ(pixel, 0x80402010u) << size.first << "x" << size.second;
  }
}

TEST(Resample, EnlargingBlendsNeighboursAndShrinkingAveragesWhatItCovers) {
  // Black and white halves, twice as wide: the pixels at the edge come out between the two.
  const std::vector<std::uint32_t> halves = {Grey(0), Grey(0), Grey(255), Grey(255)};
  const std::vector<std::uint32_t> wider = ui::Resample(halves, 4, 1, 8, 1);
  ASSERT_EQ(wider.size(), 8u);
  EXPECT_EQ(GreyOf(wider[0]), 0);
  EXPECT_EQ(GreyOf(wider[7]), 255);
  EXPECT_GT(GreyOf(wider[3]), 0);
  EXPECT_LT(GreyOf(wider[4]), 255);
  for (std::size_t x = 1; x < wider.size(); ++x) EXPECT_GE(GreyOf(wider[x]), GreyOf(wider[x - 1]));
  // A checkerboard halved is grey, where dropping every other pixel would keep black or white
  // (at the picture's edges its edge pixels count twice: a few shades off the middle).
  std::vector<std::uint32_t> board;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) board.push_back(Grey((x + y) % 2 == 0 ? 0 : 255));
  }
  const std::vector<std::uint32_t> half = ui::Resample(board, 8, 8, 4, 4);
  for (std::uint32_t pixel : half) EXPECT_NEAR(GreyOf(pixel), 128, 12);
}

TEST(Resample, RefusesSizesItCannotMake) {
  const std::vector<std::uint32_t> four(4, 0u);
  EXPECT_TRUE(ui::Resample(four, 2, 2, 0, 5).empty());
  EXPECT_TRUE(ui::Resample(four, 2, 2, 5, -1).empty());
  EXPECT_TRUE(ui::Resample(four, 3, 3, 5, 5).empty());  // fewer pixels than the size says
}

}  // namespace
