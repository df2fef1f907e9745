#pragma once
// A control without a window of its own (label, image, paint box, bevel): its parent paints it
// over the parent's background, so whatever the parent painted shows through where the control
// paints nothing. Mouse clicks on it reach OnClick through the parent.

#include <windows.h>

#include <functional>
#include <string>

#include "wizard/ui/Control.h"

namespace ui {

class TGraphicControl : public TControl {
 public:
  void SetBounds(const TBounds& bounds) override;
  void SetVisible(bool visible) override;
  void SetText(const std::string& text) override;

  // Marks the control's area of the parent for painting.
  void Invalidate();
  // Invalidate, then paint the parent's invalid area at once.
  void Repaint();

  // Draws the control on the parent's device context: client coordinates of the parent, clipped
  // to the control's area. Only called while the control is visible.
  virtual void Paint(HDC dc) = 0;
  // The area it covers, in the parent's client pixels.
  RECT PixelArea() const;

  std::function<void()> OnClick;
  // Raises OnClick as a click of the user does.
  virtual void Click();

  // The mouse pointer came onto the control, or left it (or its parent window).
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  // Over the control the pointer is the pointing hand, as over a web link.
  bool HandCursor = false;

 protected:
  TGraphicControl(TWinControl& parent, const TBounds& bounds, std::string text);
};

}  // namespace ui
