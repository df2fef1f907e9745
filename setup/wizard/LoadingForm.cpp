#include "wizard/LoadingForm.h"

#include <stdexcept>

#include "engine/Sysfunc.h"
#include "wizard/EngineTexts.h"
#include "wizard/PageEngine.h"

namespace {

std::int32_t LowSigned32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
}

}  // namespace

TfrmLoading::TfrmLoading()
    : ui::TForm(ui::TBorderStyle::Dialog, ui::biSystemMenu),
      Label1(*this, 24, 32, "安装程序正在读取资源文件，请稍后..."),
      ProgressBar1(*this, {24, 56, 337, 17}),
      Timer1(*this) {
  if (!PageEngineAvailable()) throw std::logic_error("TfrmLoading needs the engine");
  SetCaption("加载进度");
  Hint = "055";
  Label1.Hint = "054";
  SetClientSize(382, 122);
  SetPosition(ui::TPosition::DesktopCenter);
  PageEngine().SetOnLoadProgress(
      [this](const std::string& fileName, std::int64_t done, std::int64_t total) { LoadProgress(fileName, done, total); });
  ApplyTexts();
}

TfrmLoading::~TfrmLoading() {
  if (PageEngineAvailable()) PageEngine().SetOnLoadProgress(nullptr);
}

void TfrmLoading::LoadProgress(const std::string&, std::int64_t done, std::int64_t total) {
  ProgressBar1.SetMax(LowSigned32(total));
  ProgressBar1.SetPosition(LowSigned32(done));
  ProcessMessages();
}

void TfrmLoading::ApplyTexts() {
  LocalizeControl(*this);
  LocalizeControl(Label1);
}
