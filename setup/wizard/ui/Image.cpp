#include "wizard/ui/Image.h"

#include <utility>

namespace ui {

TImage::TImage(TWinControl& parent, const TBounds& bounds) : TGraphicControl(parent, bounds, {}) {}

bool TImage::LoadFromFile(const std::string& path) {
  bool loaded = FPicture.LoadFromFile(path);
  PictureChanged();
  return loaded;
}

void TImage::SetPicture(TPicture picture) {
  FPicture = std::move(picture);
  PictureChanged();
}

void TImage::SetStretch(bool stretch) {
  FStretch = stretch;
  Invalidate();
}

void TImage::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  PictureChanged();
}

void TImage::PictureChanged() {
  if (FAutoSize && !FPicture.Empty()) {
    TBounds bounds = FBounds;
    // A picture's size is its design size.
    bounds.Width = FPicture.Width();
    bounds.Height = FPicture.Height();
    SetBounds(bounds);
  }
  Invalidate();
}

void TImage::Paint(HDC dc) {
  if (FPicture.Empty()) return;
  RECT area = PixelArea();
  if (FStretch) {
    FPicture.StretchDraw(dc, area);
  } else {
    FPicture.DrawScaled(dc, area.left, area.top, Dpi());
  }
}

TPaintBox::TPaintBox(TWinControl& parent, const TBounds& bounds) : TGraphicControl(parent, bounds, {}) {}

void TPaintBox::Paint(HDC dc) {
  if (OnPaint) OnPaint(dc, PixelArea());
}

}  // namespace ui
