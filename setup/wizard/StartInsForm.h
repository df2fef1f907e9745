#pragma once
// The progress page ("安装进程"): while it is current, its EnterPage runs the whole installation
// and shows the progress the run reports; the wizard then moves on by itself.

#include <cstdint>
#include <string>

#include "wizard/BasePageForm.h"
#include "wizard/ui/Image.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/ProgressBar.h"

// The percentage shown for `done` of `total` bytes: done ÷ total × 100 in double precision,
// rounded to the nearest whole number (halves to the even one) and kept within 0-100; 0 when
// nothing is counted (a total of 0 or less).
int ProgressPercent(std::int64_t done, std::int64_t total);

class TfrmStartIns : public TfrmBasePage {
 public:
  TfrmStartIns();

  // The page picture, and the optional picture below the bar ("显示安装图片": a .jpg, .bmp, .ico,
  // .emf, .wmf or .png file; anything else, or a damaged file, shows none); then the label texts.
  void InitPage() override;
  // Runs the installation: the page is painted first, ShowProgress follows the run while it
  // lasts. Errors of the run pass through (the progress callback is cleared all the same).
  void EnterPage() override;
  // The install progress: bar, percentage and file text; then pending messages are handled.
  void ShowProgress(const std::string& fileText, std::int64_t done, std::int64_t total);

  ui::TLabel Label28;
  ui::TLabel Label29;
  ui::TLabel Label30;
  ui::TLabel Label31;
  ui::TProgressBar ProgressBar1;
  ui::TImage img_hint;
};
