#include "wizard/BackgroundForm.h"

#include <stdexcept>

#include "engine/WinFiles.h"
#include "wizard/PageEngine.h"

TfrmBackground::TfrmBackground() : ui::TForm(ui::TBorderStyle::Sizeable) {
  if (!PageEngineAvailable()) throw std::logic_error("TfrmBackground needs the engine");
  SetCaption("背景窗口");
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  SetScreenRect(work);
  OnPaint = [this](HDC dc) { FormPaint(dc); };
  OnShow = [this] { FormShow(); };
  LoadPicture();
}

void TfrmBackground::LoadPicture() {
  std::string file = PageEngine().Settings().GetBackgroundPicture();
  if (!file.empty() && FileExists(file)) FPicture.LoadJpegFile(file);
  Invalidate();
}

void TfrmBackground::FormPaint(HDC dc) {
  if (FPicture.Empty() || Handle() == nullptr) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  FPicture.StretchDraw(dc, client);
}

void TfrmBackground::FormShow() {
  if (Handle() == nullptr) return;
  SetWindowPos(Handle(), HWND_TOP, Left(), Top(), Width(), Height(), SWP_SHOWWINDOW);
}
