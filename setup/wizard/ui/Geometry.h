#pragma once
// Places and sizes of controls, in the pixels of the forms' 96-DPI design, and their conversion
// to the pixels of a window shown at another DPI (150 % is 144 DPI, 200 % is 192).
//
// Every conversion between design pixels and window pixels goes through ScaleDesign and
// DesignFromScreen, with the DPI of the window the control lies in (TControl::Dpi).

namespace ui {

// The DPI at which a design pixel is a window pixel.
constexpr int kDesignDpi = 96;

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool Contains(int x, int y) const { return x >= Left && x < Right() && y >= Top && y < Bottom(); }
};

// Design pixels at `dpi`, rounded to the nearest pixel with halves away from zero: a font height
// of -12 is -18 at 144 DPI, a width of 75 is 113.
constexpr int ScaleDesign(int designPixels, int dpi) {
  const long long scaled = static_cast<long long>(designPixels) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kDesignDpi / 2) / kDesignDpi : -((-scaled + kDesignDpi / 2) / kDesignDpi));
}

// Window pixels at `dpi` in design pixels, rounded up: a size measured on the screen (a label
// that takes the size of its text) and scaled again is never smaller than what was measured.
constexpr int DesignFromScreen(int screenPixels, int dpi) {
  if (dpi <= 0) return screenPixels;
  const long long design = static_cast<long long>(screenPixels) * kDesignDpi;
  return static_cast<int>(design >= 0 ? (design + dpi - 1) / dpi : -((-design) / dpi));
}

// Each edge scaled on its own, so that a control keeps its size wherever it stands.
constexpr TBounds ScaleDesign(const TBounds& design, int dpi) {
  return {ScaleDesign(design.Left, dpi), ScaleDesign(design.Top, dpi), ScaleDesign(design.Width, dpi),
          ScaleDesign(design.Height, dpi)};
}

}  // namespace ui
