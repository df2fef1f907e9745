#include "wizard/ui/Label.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "win32/GbkWide.h"
#include "win32/GdiObjects.h"
#include "wizard/ui/CheckBox.h"
#include "wizard/ui/TextFit.h"
#include "wizard/ui/WinControl.h"

namespace ui {
namespace {

// Space kept free between an AutoSize label and its parent's right edge, in design pixels.
constexpr int kRightMargin = 8;
constexpr wchar_t kEllipsis[] = L"\x2026";

// Where a text may be cut: after each character, never inside a surrogate pair or a CR LF.
std::vector<std::size_t> CutPoints(const std::wstring& text) {
  std::vector<std::size_t> cuts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool pairFollows = (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                              text[i + 1] <= 0xDFFF) ||
                             (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n');
    if (pairFollows) ++i;
    cuts.push_back(i + 1);
  }
  return cuts;
}

// The start of a text and the ellipsis, without the blanks and line ends before it.
std::wstring Shortened(const std::wstring& text, std::size_t length) {
  std::wstring start = text.substr(0, length);
  while (!start.empty() && (start.back() == L' ' || start.back() == L'\r' || start.back() == L'\n' ||
                            start.back() == L'\t' || start.back() == 0x3000)) {
    start.pop_back();
  }
  // A lone "&" at the end would take the ellipsis for its access key.
  if (!start.empty() && start.back() == L'&') start.pop_back();
  return start + kEllipsis;
}

}  // namespace

TLabel::TLabel(TWinControl& parent, int left, int top, std::string caption)
    : TGraphicControl(parent, TBounds{left, top, 0, 0}, std::move(caption)), FAutoSize(true) {
  Layout();
}

TLabel::TLabel(TWinControl& parent, const TBounds& bounds, std::string caption)
    : TGraphicControl(parent, bounds, std::move(caption)), FAutoSize(false) {
  Layout();
}

TLabel::~TLabel() {
  if (FCaptionOf != nullptr) FCaptionOf->FCaptionLabel = nullptr;
}

void TLabel::SetText(const std::string& text) {
  TGraphicControl::SetText(text);
  Layout();
  if (FCaptionOf != nullptr) FCaptionOf->CaptionChanged();
}

void TLabel::SetBounds(const TBounds& bounds) {
  TGraphicControl::SetBounds(bounds);
  Layout();
}

void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  Layout();
}

void TLabel::SetMaxWidth(int width) {
  FMaxWidth = width;
  Layout();
}

void TLabel::SetWordWrap(bool wordWrap) {
  FWordWrap = wordWrap;
  Layout();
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
  Layout();
  Invalidate();
}

void TLabel::SetFont(const TFontSpec& font) {
  FFontSpec = font;
  Layout();
  Invalidate();
}

TFontSpec TLabel::FontSpec() const {
  if (FFontSpec) return *FFontSpec;
  return Parent() != nullptr ? Parent()->FontSpec() : DesignFontSpec();
}

TFontSpec TLabel::ShownSpec() const {
  TFontSpec spec = FontSpec();
  if (FShownHeight != 0) spec.Height = FShownHeight;
  return spec;
}

HFONT TLabel::Font() const { return GetFont(ShownSpec(), Dpi()); }

bool TLabel::Shrunk() const { return FShownHeight != 0 && FShownHeight != FontSpec().Height; }

void TLabel::DpiChanged() {
  Layout();
  Invalidate();
}

UINT TLabel::DrawFlags() const {
  UINT flags = DT_EXPANDTABS | DT_NOCLIP;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (FPathEllipsis) flags |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
  if (FAlignment == TAlignment::Center) flags |= DT_CENTER;
  if (FAlignment == TAlignment::Right) flags |= DT_RIGHT;
  return flags;
}

SIZE TLabel::Measure(const std::wstring& text, const TFontSpec& spec, int width) const {
  WindowDc screen(nullptr);
  if (screen.Get() == nullptr) return {0, 0};
  SelectedObject font(screen.Get(), GetFont(spec, Dpi()));
  RECT area{0, 0, width, 0};
  // An empty text measures as one blank, so that it keeps the height of a line.
  const std::wstring measured = text.empty() ? L" " : text;
  DrawTextW(screen.Get(), measured.c_str(), static_cast<int>(measured.size()), &area, DrawFlags() | DT_CALCRECT);
  return {area.right - area.left, area.bottom - area.top};
}

void TLabel::Layout() {
  FShownText = wintext::ToWide(FText);
  FShownHeight = 0;
  const int dpi = Dpi();
  if (FAutoSize) {
    const TFontSpec spec = FontSpec();
    const SIZE size = Measure(FShownText, spec, FWordWrap ? ScaleDesign(FBounds.Width, dpi) : 0);
    TBounds bounds = FBounds;
    bounds.Height = DesignFromScreen(size.cy, dpi);
    if (!FWordWrap) {
      bounds.Width = DesignFromScreen(size.cx, dpi);
      // The room right of the label, in its parent's window as it is now.
      int room = FMaxWidth;
      RECT client{};
      if (Parent() != nullptr && Parent()->Handle() != nullptr && GetClientRect(Parent()->Handle(), &client)) {
        const int parentRoom = DesignFromScreen(client.right, dpi) - FBounds.Left - kRightMargin;
        if (parentRoom > 0 && (room <= 0 || parentRoom < room)) room = parentRoom;
      }
      if (room > 0 && bounds.Width > room) {
        bounds.Width = room;
        TGraphicControl::SetBounds(bounds);
        if (!FPathEllipsis) FitIntoBox();
        return;
      }
    }
    TGraphicControl::SetBounds(bounds);
    return;
  }
  if (!FPathEllipsis) FitIntoBox();
}

void TLabel::FitIntoBox() {
  const std::wstring text = FShownText;
  if (text.empty()) return;
  const RECT area = PixelArea();
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  const TFontSpec spec = FontSpec();
  const int sign = spec.Height < 0 ? -1 : 1;
  const int own = std::abs(spec.Height);
  if (own == 0) return;
  const std::vector<std::size_t> cuts = CutPoints(text);
  const std::size_t pieces = cuts.size() - 1;
  const auto candidate = [&](std::size_t kept, bool ellipsis) {
    return ellipsis ? Shortened(text, cuts[kept]) : text;
  };
  const TTextFit fit = FitText(own, SmallestFittedHeight(own), pieces, [&](int size, std::size_t kept, bool ellipsis) {
    TFontSpec tried = spec;
    tried.Height = sign * size;
    const SIZE needed = Measure(candidate(kept, ellipsis), tried, FWordWrap ? width : 0);
    return needed.cx <= width && needed.cy <= height;
  });
  FShownHeight = fit.Height == own ? 0 : sign * fit.Height;
  FShownText = candidate(fit.Kept, fit.Ellipsis);
}

RECT TLabel::TextArea() const {
  const RECT area = PixelArea();
  const SIZE size = Measure(FShownText, ShownSpec(), FWordWrap ? area.right - area.left : 0);
  RECT text{area.left, area.top, area.left + size.cx, area.top + size.cy};
  if (FAlignment != TAlignment::Left) {
    const int free = (area.right - area.left) - size.cx;
    const int shift = FAlignment == TAlignment::Center ? free / 2 : free;
    OffsetRect(&text, shift, 0);
  }
  return text;
}

void TLabel::Paint(HDC dc) {
  RECT area = PixelArea();
  if (!FTransparent) {
    UniqueBrush custom(FColor != CLR_INVALID ? CreateSolidBrush(FColor) : nullptr);
    FillRect(dc, &area, custom ? custom.Get() : GetSysColorBrush(COLOR_BTNFACE));
  }
  if (!FShownText.empty()) {
    SelectedObject font(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, FFontColor != CLR_INVALID ? FFontColor : GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, FShownText.c_str(), static_cast<int>(FShownText.size()), &area, DrawFlags());
  }
  // The check box this label names has no visible caption of its own: its focus shows here.
  if (FCaptionOf != nullptr && FCaptionOf->ShowsFocus()) {
    RECT focus = TextArea();
    IntersectRect(&focus, &focus, &area);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace ui
