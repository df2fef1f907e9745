#pragma once
// A label: text painted by its parent, so a transparent label shows the parent's picture behind
// its letters. "&" marks the following letter as the keyboard shortcut, as on buttons.
//
// A label made at a point sizes itself to its text (AutoSize); one made with a size keeps it.
// A word-wrapped label breaks its lines at its width, and with AutoSize takes the height the
// lines need.

#include <windows.h>

#include <string>

#include "wizard/ui/GraphicControl.h"

namespace ui {

enum class TAlignment { Left, Center, Right };

class TLabel : public TGraphicControl {
 public:
  // Sized to its text.
  TLabel(TWinControl& parent, int left, int top, std::string caption);
  // Of a fixed size.
  TLabel(TWinControl& parent, const TBounds& bounds, std::string caption);

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption) { SetText(caption); }
  void SetText(const std::string& text) override;
  // With AutoSize, the label then takes the size of its text again (a word-wrapped one keeps
  // the new width).
  void SetBounds(const TBounds& bounds) override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wordWrap);
  // A transparent label paints only its letters; otherwise it fills its area with Color first.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);
  void SetAlignment(TAlignment alignment);
  // A path too long for the label loses its middle to "..." (one line).
  void SetPathEllipsis(bool pathEllipsis);
  // Colour of the letters; CLR_INVALID stands for the system's window text colour.
  void SetFontColor(COLORREF color);
  COLORREF FontColor() const { return FFontColor; }
  // Background of a label that is not transparent; CLR_INVALID stands for the button-face colour.
  void SetColor(COLORREF color);
  // Null takes the parent's font.
  void SetFont(HFONT font);
  HFONT Font() const;

  void Paint(HDC dc) override;

 private:
  UINT DrawFlags() const;
  void AdjustSize();

  bool FAutoSize;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FPathEllipsis = false;
  TAlignment FAlignment = TAlignment::Left;
  COLORREF FFontColor = CLR_INVALID;
  COLORREF FColor = CLR_INVALID;
  HFONT FFont = nullptr;
};

}  // namespace ui
