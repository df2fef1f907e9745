#pragma once
// The base of every control: a place in its parent, visibility, a text and the text code.
//
// Controls are members of their form, declared in the form's class with their designer names
// (`Label1`, `bNext`), and constructed with their parent, which must outlive the construction.
// A parent keeps a list of its controls in creation order: the order in which windowless controls
// are painted (later ones on top) and the tab order of windowed ones. Whichever of parent and
// control goes first, the other forgets it; neither ever reaches a freed object.
//
// Places are in design pixels (ui/Geometry.h), relative to the parent's client area; for a
// top-level form, relative to the screen. They become window pixels at the DPI of the top-level
// window the control lies in (Dpi), and follow when that DPI changes (DpiChanged).

#include <windows.h>

#include <string>

#include "wizard/ui/Geometry.h"

namespace ui {

class TWinControl;

class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TWinControl* Parent() const { return FParent; }

  const TBounds& Bounds() const { return FBounds; }
  int Left() const { return FBounds.Left; }
  int Top() const { return FBounds.Top; }
  int Width() const { return FBounds.Width; }
  int Height() const { return FBounds.Height; }
  virtual void SetBounds(const TBounds& bounds);

  // The DPI the control is shown at: its top-level window's.
  int Dpi() const;
  // The top-level window's DPI changed (or the control moved into a window of another DPI): the
  // control takes its place, size and font at Dpi() again.
  virtual void DpiChanged() {}

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);

  // The caption (GBK): a label's or button's text, a form's window caption.
  virtual std::string Text() const { return FText; }
  virtual void SetText(const std::string& text);

  // The three-digit text code under which the language pack holds this control's text (see
  // LocalizeControl). Never shown as a tool tip.
  std::string Hint;
  // Free for the form's own use.
  int Tag = 0;

 protected:
  // `parent` may be null only for top-level forms. The control joins the end of the parent's list.
  TControl(TWinControl* parent, const TBounds& bounds, std::string text);

  TBounds FBounds;
  // A top-level window's own DPI; 0 until its window tells it (the system DPI meanwhile).
  int FDpi = 0;
  bool FVisible = true;
  std::string FText;

 private:
  friend class TWinControl;
  TWinControl* FParent;
};

}  // namespace ui
