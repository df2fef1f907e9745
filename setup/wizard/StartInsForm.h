#pragma once
// The progress page ("安装进程"): while it is current, its EnterPage runs the whole installation
// and shows the progress the run reports; the wizard then moves on by itself.

#include <cstdint>
#include <functional>
#include <string>

#include "wizard/BasePageForm.h"
#include "wizard/ui/Image.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/ProgressBar.h"
#include "wizard/ui/Timer.h"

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
  // The install progress: bar, percentage and file text; then pending messages are handled, at
  // most once per kPumpInterval. The page draws a report at most once per kShowInterval: the
  // first at once, one that comes sooner after the last one drawn waits, and the latest waiting
  // one is drawn when the interval has passed (by the next report, or by the page's timer when
  // none comes).
  void ShowProgress(const std::string& fileText, std::int64_t done, std::int64_t total);

  // Drawing the bar, the percentage and the file for every chunk cost more than the run itself
  // with many small files (4,000 files: 2.3 s drawing beside a run of 2.8 s); 25 times a second
  // is as often as anyone can read them.
  static constexpr unsigned kShowInterval = 40;  // ms
  // Handling the messages after every chunk cost a wizard's install of 4,002 files 3 %.
  static constexpr unsigned kPumpInterval = 10;  // ms
  // The clock the interval is measured by, in milliseconds (GetTickCount); tests set their own.
  std::function<unsigned long()> Clock;

  ui::TLabel Label28;
  ui::TLabel Label29;
  ui::TLabel Label30;
  ui::TLabel Label31;
  ui::TProgressBar ProgressBar1;
  ui::TImage img_hint;

 private:
  void ShowReport(const std::string& fileText, int percent);
  void ShowHeldReport();

  ui::TTimer FShowTimer;
  bool FShownOnce = false;
  bool FPumpedOnce = false;
  unsigned long FPumpedAt = 0;  // Clock() when messages were last handled
  unsigned long FShownAt = 0;  // Clock() when the last report was drawn
  bool FHeld = false;          // a report waits to be drawn
  std::string FHeldText;
  int FHeldPercent = 0;
};
