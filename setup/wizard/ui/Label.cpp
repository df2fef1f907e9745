#include "wizard/ui/Label.h"

#include <utility>

#include "win32/GbkWide.h"
#include "win32/GdiObjects.h"
#include "wizard/ui/WinControl.h"

namespace ui {

TLabel::TLabel(TWinControl& parent, int left, int top, std::string caption)
    : TGraphicControl(parent, TBounds{left, top, 0, 0}, std::move(caption)), FAutoSize(true) {
  AdjustSize();
}

TLabel::TLabel(TWinControl& parent, const TBounds& bounds, std::string caption)
    : TGraphicControl(parent, bounds, std::move(caption)), FAutoSize(false) {}

void TLabel::SetText(const std::string& text) {
  TGraphicControl::SetText(text);
  AdjustSize();
}

void TLabel::SetBounds(const TBounds& bounds) {
  TGraphicControl::SetBounds(bounds);
  AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  AdjustSize();
}

void TLabel::SetWordWrap(bool wordWrap) {
  FWordWrap = wordWrap;
  AdjustSize();
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  FTransparent = transparent;
  Invalidate();
}

void TLabel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  Invalidate();
}

void TLabel::SetFontColor(COLORREF color) {
  FFontColor = color;
  Invalidate();
}

void TLabel::SetColor(COLORREF color) {
  FColor = color;
  Invalidate();
}

void TLabel::SetPathEllipsis(bool pathEllipsis) {
  FPathEllipsis = pathEllipsis;
  Invalidate();
}

void TLabel::SetFont(HFONT font) {
  FFont = font;
  AdjustSize();
  Invalidate();
}

HFONT TLabel::Font() const {
  if (FFont != nullptr) return FFont;
  return Parent() != nullptr ? Parent()->Font() : nullptr;
}

UINT TLabel::DrawFlags() const {
  UINT flags = DT_EXPANDTABS | DT_NOCLIP;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (FPathEllipsis) flags |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
  if (FAlignment == TAlignment::Center) flags |= DT_CENTER;
  if (FAlignment == TAlignment::Right) flags |= DT_RIGHT;
  return flags;
}

void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  std::wstring text = wintext::ToWide(FText);
  WindowDc screen(nullptr);
  if (screen.Get() == nullptr) return;
  SelectedObject font(screen.Get(), Font());
  RECT area{0, 0, FWordWrap ? ScaleDesign(FBounds.Width) : 0, 0};
  // An empty caption measures as one blank, so the label keeps the height of a line.
  if (text.empty()) text = L" ";
  DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &area, DrawFlags() | DT_CALCRECT);
  TBounds bounds = FBounds;
  if (!FWordWrap) bounds.Width = DesignFromScreen(area.right - area.left);
  bounds.Height = DesignFromScreen(area.bottom - area.top);
  TGraphicControl::SetBounds(bounds);
}

void TLabel::Paint(HDC dc) {
  RECT area = PixelArea();
  if (!FTransparent) {
    UniqueBrush custom(FColor != CLR_INVALID ? CreateSolidBrush(FColor) : nullptr);
    FillRect(dc, &area, custom ? custom.Get() : GetSysColorBrush(COLOR_BTNFACE));
  }
  std::wstring text = wintext::ToWide(FText);
  if (text.empty()) return;
  SelectedObject font(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, FFontColor != CLR_INVALID ? FFontColor : GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DrawFlags());
}

}  // namespace ui
