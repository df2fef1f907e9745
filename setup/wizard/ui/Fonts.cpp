#include "wizard/ui/Fonts.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "win32/GbkWide.h"
#include "win32/GdiObjects.h"
#include "wizard/ui/Geometry.h"

namespace ui {
namespace {

struct TCachedFont {
  TFontSpec Spec;
  int Dpi;
  UniqueFont Font;
};

std::vector<TCachedFont>& FontCache() {
  static std::vector<TCachedFont> cache;
  return cache;
}

}  // namespace

bool operator==(const TFontSpec& a, const TFontSpec& b) {
  return a.Face == b.Face && a.Height == b.Height && a.Bold == b.Bold && a.Underline == b.Underline &&
         a.CharSet == b.CharSet;
}

HFONT GetFont(const TFontSpec& spec, int dpi) {
  std::vector<TCachedFont>& cache = FontCache();
  for (const TCachedFont& cached : cache) {
    if (cached.Dpi == dpi && cached.Spec == spec) return cached.Font.Get();
  }
  LOGFONTW logFont{};
  logFont.lfHeight = ScaleDesign(spec.Height, dpi);
  logFont.lfWeight = spec.Bold ? FW_BOLD : FW_NORMAL;
  logFont.lfUnderline = spec.Underline ? TRUE : FALSE;
  logFont.lfCharSet = spec.CharSet;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::wstring face = wintext::ToWide(spec.Face);
  face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  face.copy(logFont.lfFaceName, face.size());
  UniqueFont font(CreateFontIndirectW(&logFont));
  if (!font) throw std::runtime_error("CreateFontIndirectW failed for font " + spec.Face);
  cache.push_back({spec, dpi, std::move(font)});
  return cache.back().Font.Get();
}

TFontSpec DesignFontSpec() {
  TFontSpec spec;
  spec.Face = "宋体";
  spec.Height = -12;
  return spec;
}

TFontSpec BoldFontSpec() {
  TFontSpec spec = DesignFontSpec();
  spec.Bold = true;
  return spec;
}

}  // namespace ui
