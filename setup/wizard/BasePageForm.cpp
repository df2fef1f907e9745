#include "wizard/BasePageForm.h"

#include <stdexcept>

#include "engine/WinFiles.h"
#include "wizard/EngineTexts.h"
#include "wizard/PageEngine.h"
#include "wizard/ui/Label.h"

namespace {

void LocalizeLabels(ui::TWinControl& parent) {
  // A copy: a label's new text may not add or remove controls, but the walk must not depend on it.
  const std::vector<ui::TControl*> controls = parent.Controls();
  for (ui::TControl* control : controls) {
    if (auto* label = dynamic_cast<ui::TLabel*>(control)) {
      LocalizeControl(*label);
      if (label->Caption().empty()) label->SetVisible(false);
    } else if (auto* windowed = dynamic_cast<ui::TWinControl*>(control)) {
      LocalizeLabels(*windowed);
    }
  }
}

}  // namespace

TfrmBasePage::TfrmBasePage()
    : ui::TForm(ui::TBorderStyle::None, 0), PaintBox(*this, {0, 0, kPageWidth, kPageHeight}) {
  if (!PageEngineAvailable()) throw std::logic_error("a wizard page needs the engine");
  SetClientSize(kPageWidth, kPageHeight);
  PaintBox.OnPaint = [this](HDC dc, const RECT&) { PaintBoxPaint(dc); };
}

void TfrmBasePage::SetBgFile(const std::string& path) {
  FBgFile = path;
  if (path.empty() || !FileExists(path)) return;
  ui::TPicture loaded;
  if (loaded.LoadJpegFile(path)) FPicture = std::move(loaded);
  PaintBox.Invalidate();
}

void TfrmBasePage::SetHighResolutionFile(const std::string& path) {
  if (path.empty() || !FileExists(path)) return;
  ui::TPicture loaded;
  if (loaded.LoadJpegFile(path)) FPicture.SetHighResolution(std::move(loaded));
  PaintBox.Invalidate();
}

void TfrmBasePage::LoadPagePicture(const std::string& section) {
  SetBgFile(PageEngine().Settings().GetValue(section, "图片"));
  SetHighResolutionFile(PageEngine().Settings().GetValue(section, kHighResolutionPictureKey));
}

void TfrmBasePage::InitPage() { ApplyLabelTexts(); }

void TfrmBasePage::EnterPage() {
  SetVisible(true);
  BringToFront();
}

void TfrmBasePage::ApplyLabelTexts() { LocalizeLabels(*this); }

void TfrmBasePage::PaintBoxPaint(HDC dc) {
  if (FPicture.Empty()) return;
  FPicture.DrawScaled(dc, 0, 0, Dpi());
  if (OnPaint) OnPaint(FPicture);
}
