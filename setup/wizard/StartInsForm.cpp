#include "wizard/StartInsForm.h"

#include <cmath>

#include "engine/Sysfunc.h"
#include "engine/WinFiles.h"
#include "wizard/PageEngine.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kProgress;

// Places, in design pixels.
constexpr int kLabel28Left = 20;
constexpr int kLabel28Top = 20;
constexpr int kLabel29Left = 20;
constexpr int kLabel29Top = 48;
constexpr ui::TBounds kLabel30{20, 90, 430, 14};
constexpr ui::TBounds kProgressBar1{20, 108, 430, 18};
constexpr int kLabel31Left = 458;
constexpr int kLabel31Top = 110;
constexpr ui::TBounds kImgHint{15, 140, 481, 139};

// The engine's progress callback, cleared however the run ends.
class TProgressCallback {
 public:
  explicit TProgressCallback(TProgressEvent event) { PageEngine().SetOnInstallProgress(std::move(event)); }
  ~TProgressCallback() {
    if (PageEngineAvailable()) PageEngine().SetOnInstallProgress(nullptr);
  }
  TProgressCallback(const TProgressCallback&) = delete;
  TProgressCallback& operator=(const TProgressCallback&) = delete;
};

}  // namespace

int ProgressPercent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;
  // Each step is stored as a double: the 32-bit build's x87 unit would otherwise keep extra
  // precision in between, and a quotient just below one half could round the other way.
  volatile double quotient = static_cast<double>(done) / static_cast<double>(total);
  volatile double percent = quotient * 100.0;
  const double rounded = std::nearbyint(percent);  // the default rounding: halves to even
  if (!(rounded > 0.0)) return 0;
  if (rounded >= 100.0) return 100;
  return static_cast<int>(rounded);
}

TfrmStartIns::TfrmStartIns()
    : Label28(*this, kLabel28Left, kLabel28Top, "安装程序正在进行安装操作，请稍候..."),
      Label29(*this, kLabel29Left, kLabel29Top, "安装过程中，请不要强制退出安装向导。否则会导致文件安装不完整"),
      Label30(*this, kLabel30, ""),
      Label31(*this, kLabel31Left, kLabel31Top, "30%"),
      ProgressBar1(*this, kProgressBar1),
      img_hint(*this, kImgHint) {
  Label28.Hint = "033";
  Label29.Hint = "034";
  Label28.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label28, &Label29, &Label30, &Label31}) label->SetTransparent(true);
  // A long path loses its middle rather than running out of the page.
  Label30.SetPathEllipsis(true);
  ProgressBar1.SetMin(0);
  ProgressBar1.SetMax(100);
  img_hint.SetStretch(true);
  img_hint.SetVisible(false);
}

void TfrmStartIns::InitPage() {
  LoadPagePicture(kSection);
  const std::string hintPicture = PageEngine().Settings().GetValue(kSection, "显示安装图片");
  if (!hintPicture.empty() && FileExists(hintPicture) && img_hint.LoadFromFile(hintPicture)) {
    img_hint.SetVisible(true);
  }
  TfrmBasePage::InitPage();
}

void TfrmStartIns::EnterPage() {
  TfrmBasePage::EnterPage();
  // The placeholder would stand through the component programs that run before any file.
  Label31.SetCaption("0%");
  ProcessMessages();
  TProgressCallback callback(
      [this](const std::string& fileText, std::int64_t done, std::int64_t total) { ShowProgress(fileText, done, total); });
  PageEngine().RunInstall();
}

void TfrmStartIns::ShowProgress(const std::string& fileText, std::int64_t done, std::int64_t total) {
  const int percent = ProgressPercent(done, total);
  ProgressBar1.SetMax(100);
  ProgressBar1.SetPosition(percent);
  Label30.SetVisible(true);
  Label30.SetCaption(fileText);
  Label31.SetCaption(std::to_string(percent) + "%");
  ProcessMessages();
}
