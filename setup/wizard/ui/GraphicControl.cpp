#include "wizard/ui/GraphicControl.h"

#include <utility>

#include "wizard/ui/WinControl.h"

namespace ui {

TGraphicControl::TGraphicControl(TWinControl& parent, const TBounds& bounds, std::string text)
    : TControl(&parent, bounds, std::move(text)) {
  Invalidate();
}

RECT TGraphicControl::PixelArea() const {
  TBounds area = ScaleDesign(FBounds, Dpi());
  return {area.Left, area.Top, area.Right(), area.Bottom()};
}

void TGraphicControl::Invalidate() {
  if (Parent() == nullptr || Parent()->Handle() == nullptr) return;
  RECT area = PixelArea();
  InvalidateRect(Parent()->Handle(), &area, FALSE);
}

void TGraphicControl::Repaint() {
  Invalidate();
  if (Parent() != nullptr && Parent()->Handle() != nullptr) UpdateWindow(Parent()->Handle());
}

void TGraphicControl::SetBounds(const TBounds& bounds) {
  Invalidate();
  TControl::SetBounds(bounds);
  Invalidate();
}

void TGraphicControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  TControl::SetVisible(visible);
  Invalidate();
}

void TGraphicControl::SetText(const std::string& text) {
  TControl::SetText(text);
  Invalidate();
}

void TGraphicControl::Click() {
  if (OnClick) OnClick();
}

}  // namespace ui
