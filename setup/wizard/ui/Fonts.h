#pragma once
// The fonts of the forms. A font is described in design pixels (TFontSpec) and made for the DPI
// of the window it is shown in; each distinct font at each DPI is made once, on first use, and
// kept until the program ends, so controls share it and never delete it.

#include <windows.h>

#include <string>

namespace ui {

struct TFontSpec {
  std::string Face;              // GBK
  int Height = -12;              // design pixels, as LOGFONT's lfHeight: negative is the character height
  bool Bold = false;
  bool Underline = false;
  BYTE CharSet = GB2312_CHARSET;
};

bool operator==(const TFontSpec& a, const TFontSpec& b);
inline bool operator!=(const TFontSpec& a, const TFontSpec& b) { return !(a == b); }

// The font for `spec` at `dpi` (its height scaled from 96 DPI). Throws std::runtime_error when
// Windows cannot make it.
HFONT GetFont(const TFontSpec& spec, int dpi);

// The forms' design font: "宋体" with a character height of 12 pixels, GB2312 character set.
TFontSpec DesignFontSpec();
// The design font, bold: the pages' titles.
TFontSpec BoldFontSpec();

}  // namespace ui
