// The background window: the package's picture over the work area, stretched; no picture when
// the setting is empty or names a missing or damaged file.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "WizardTestSupport.h"
#include "wizard/BackgroundForm.h"

namespace wizard_test {
namespace {

struct PictureCase {
  const char* what;
  const char* fixture;  // written as the picture file; null: no file
  bool setting;         // whether "背景图片" names the file
  bool shown;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.what; }

class BackgroundPicture : public WizardTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(BackgroundPicture, IsLoadedOnlyFromAWholeJpegNamedBySetting) {
  const PictureCase& c = GetParam();
  std::string path = folder + "背景图片.jpg";
  if (c.fixture != nullptr) path = WriteFile("背景图片.jpg", FixtureBytes(c.fixture));
  if (c.setting) AddSetting("", "背景图片", path, format::info_kind::kGeneral);
  TfrmBackground form;
  EXPECT_EQ(form.FPicture.Empty(), !c.shown);

  TCapture capture(form);
  const int quarter = capture.Width() / 4;
  const int middle = capture.Height() / 2;
  if (c.shown) {
    // two-colours.jpg: red left half, blue right half, stretched over the whole client area
    EXPECT_PRED3(Near, capture.At(quarter, middle), RGB(255, 0, 0), 24);
    EXPECT_PRED3(Near, capture.At(3 * quarter, middle), RGB(0, 0, 255), 24);
    EXPECT_PRED3(Near, capture.At(capture.Width() - 2, capture.Height() - 2), RGB(0, 0, 255), 24);
  } else {
    EXPECT_EQ(capture.At(quarter, middle), GetSysColor(COLOR_BTNFACE));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, BackgroundPicture,
                         testing::Values(PictureCase{"WholePicture", "two-colours.jpg", true, true},
                                         PictureCase{"NoSetting", "two-colours.jpg", false, false},
                                         PictureCase{"MissingFile", nullptr, true, false},
                                         PictureCase{"DamagedFile", "truncated.jpg", true, false},
                                         PictureCase{"NotAJpeg", "not-a-jpeg.jpg", true, false}),
                         [](const testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.what); });

using BackgroundWindow = WizardTest;

TEST_F(BackgroundWindow, CoversTheWorkAreaAndShowsOnTop) {
  TfrmBackground form;
  EXPECT_EQ(form.Caption(), "背景窗口");
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT window{};
  GetWindowRect(form.Handle(), &window);
  EXPECT_EQ(window.left, work.left);
  EXPECT_EQ(window.top, work.top);
  EXPECT_EQ(window.right, work.right);
  EXPECT_EQ(window.bottom, work.bottom);
  EXPECT_FALSE(IsWindowVisible(form.Handle()));

  form.Show();
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

}  // namespace
}  // namespace wizard_test
