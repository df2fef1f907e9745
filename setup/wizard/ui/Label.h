#pragma once
// A label: text painted by its parent, so a transparent label shows the parent's picture behind
// its letters. "&" marks the following letter as the keyboard shortcut, as on buttons.
//
// A label made at a point sizes itself to its text (AutoSize), at most up to the right edge of
// its parent (or its MaxWidth); one made with a size keeps it. A word-wrapped label breaks its
// lines at its width, and with AutoSize takes the height the lines need.
//
// Text never spills out of a label, nor is cut through its letters: a text that does not fit
// the label's box (a long product name, a language pack's longer text) is drawn in a smaller
// font, down to three quarters of its own (ui/TextFit.h); what still does not fit ends in "…".
// Path labels (SetPathEllipsis) lose the middle of the path instead.

#include <windows.h>

#include <optional>
#include <string>

#include "wizard/ui/Fonts.h"
#include "wizard/ui/GraphicControl.h"

namespace ui {

enum class TAlignment { Left, Center, Right };

class TCheckBox;

class TLabel : public TGraphicControl {
 public:
  // Sized to its text.
  TLabel(TWinControl& parent, int left, int top, std::string caption);
  // Of a fixed size.
  TLabel(TWinControl& parent, const TBounds& bounds, std::string caption);
  ~TLabel() override;

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption) { SetText(caption); }
  void SetText(const std::string& text) override;
  // With AutoSize, the label then takes the size of its text again (a word-wrapped one keeps
  // the new width).
  void SetBounds(const TBounds& bounds) override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize);
  // The widest an AutoSize label grows, in design pixels (0: up to its parent's right edge, less
  // a margin), for a label with something beside it.
  void SetMaxWidth(int width);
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
  // The label's own font; without one it takes its parent's.
  void SetFont(const TFontSpec& font);
  TFontSpec FontSpec() const;
  // The font the text is drawn with at the label's DPI: its own, or the smaller one it fitted.
  HFONT Font() const;
  // What is drawn (without the "&" processing): the caption, or its start and "…".
  const std::wstring& ShownText() const { return FShownText; }
  bool Shrunk() const;
  // Where the letters of the shown text land, in the parent's client pixels.
  RECT TextArea() const;
  // The check box this label is the caption of (TCheckBox::SetCaptionLabel); null for others.
  TCheckBox* CaptionOf() const { return FCaptionOf; }

  void DpiChanged() override;
  void Paint(HDC dc) override;

 private:
  friend class TCheckBox;

  UINT DrawFlags() const;
  // Size, font and shown text for the caption, box and DPI as they are now.
  void Layout();
  void FitIntoBox();
  TFontSpec ShownSpec() const;
  SIZE Measure(const std::wstring& text, const TFontSpec& spec, int width) const;

  bool FAutoSize;
  int FMaxWidth = 0;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FPathEllipsis = false;
  TAlignment FAlignment = TAlignment::Left;
  COLORREF FFontColor = CLR_INVALID;
  COLORREF FColor = CLR_INVALID;
  std::optional<TFontSpec> FFontSpec;
  std::wstring FShownText;
  int FShownHeight = 0;  // design pixels, signed as TFontSpec's height; 0: that font's own
  TCheckBox* FCaptionOf = nullptr;
};

}  // namespace ui
