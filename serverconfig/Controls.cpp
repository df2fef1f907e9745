#include "serverconfig/Controls.h"

#include "win32/GbkWide.h"

#include <stdexcept>

namespace serverconfig {
namespace {

constexpr wchar_t kPanelClass[] = L"ServerConfigPanel";
constexpr wchar_t kPictureClass[] = L"ServerConfigPicture";
constexpr wchar_t kBevelClass[] = L"ServerConfigBevel";
constexpr int kPictureSize = 32;

[[noreturn]] void ThrowLastError(const char* what) {
  const DWORD error = GetLastError();
  throw std::runtime_error(std::string(what) + " failed (Windows error " + std::to_string(error) + ")");
}

HINSTANCE ThisModule() {
  return GetModuleHandleW(nullptr);
}

HWND CreateChild(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style, DWORD extendedStyle,
                 Bounds bounds, int id, HFONT font) {
  // Siblings overlap (the panel lies over the edit boxes), so each clips the others.
  HWND window = CreateWindowExW(extendedStyle, windowClass, wintext::ToWide(text).c_str(),
                                WS_CHILD | WS_CLIPSIBLINGS | style, bounds.left, bounds.top, bounds.width,
                                bounds.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ThisModule(), nullptr);
  if (!window) ThrowLastError("CreateWindowExW");
  if (font) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return window;
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintScope dc(window);
    RECT client;
    GetClientRect(window, &client);
    DrawEdge(dc.Dc(), &client, BDR_RAISEDINNER, BF_RECT);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A lowered line along the bottom edge: shadow above highlight, two pixels high.
void PaintBottomLine(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT shadow{client.left, client.bottom - 2, client.right, client.bottom - 1};
  RECT highlight{client.left, client.bottom - 1, client.right, client.bottom};
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

LRESULT CALLBACK BevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintScope dc(window);
    PaintBottomLine(window, dc.Dc());
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A database drum: a blue cylinder with a lighter top and one ring around its middle.
void PaintServerPicture(HDC dc) {
  RECT all{0, 0, kPictureSize, kPictureSize};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));

  UniqueBrush body(CreateSolidBrush(RGB(0x2F, 0x6E, 0xBA)));
  UniqueBrush top(CreateSolidBrush(RGB(0x8C, 0xB8, 0xEC)));
  UniquePen outline(CreatePen(PS_SOLID, 1, RGB(0x1A, 0x3C, 0x6E)));
  UniquePen ring(CreatePen(PS_SOLID, 1, RGB(0xC8, 0xDC, 0xF4)));
  if (!body || !top || !outline || !ring) return;

  SelectedObject pen(dc, outline.Get());
  {
    SelectedObject brush(dc, body.Get());
    Ellipse(dc, 4, 21, 28, 30);
    SelectedObject noPen(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 4, 6, 29, 26);
  }
  MoveToEx(dc, 4, 6, nullptr);
  LineTo(dc, 4, 26);
  MoveToEx(dc, 27, 6, nullptr);
  LineTo(dc, 27, 26);
  {
    SelectedObject ringPen(dc, ring.Get());
    Arc(dc, 5, 11, 27, 19, 27, 15, 5, 15);
  }
  SelectedObject brush(dc, top.Get());
  Ellipse(dc, 4, 2, 28, 11);
}

LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintScope dc(window);
    PaintServerPicture(dc.Dc());
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterOnce(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(ThisModule(), name, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ThisModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = name;
  if (!RegisterClassExW(&windowClass)) ThrowLastError("RegisterClassExW");
}

}  // namespace

UniqueFont CreateFormFont(std::string_view face, int height, bool bold) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  const std::wstring wideFace = wintext::ToWide(face);
  wideFace.copy(font.lfFaceName, LF_FACESIZE - 1);
  UniqueFont handle(CreateFontIndirectW(&font));
  if (!handle) ThrowLastError("CreateFontIndirectW");
  return handle;
}

HWND CreateLabel(HWND parent, std::string_view text, int left, int top, HFONT font) {
  const std::wstring wide = wintext::ToWide(text);
  SIZE size{0, 0};
  WindowDc dc(parent);
  if (dc.Get()) {
    SelectedObject selected(dc.Get(), font);
    GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  }
  return CreateChild(parent, L"STATIC", text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                     Bounds{left, top, size.cx, size.cy}, 0, font);
}

HWND CreateEdit(HWND parent, std::string_view text, Bounds bounds, HFONT font, bool password) {
  DWORD style = WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
  if (password) style |= ES_PASSWORD;
  HWND edit = CreateChild(parent, L"EDIT", text, style, WS_EX_CLIENTEDGE, bounds, 0, font);
  if (password) SendMessageW(edit, EM_SETPASSWORDCHAR, L'*', 0);
  return edit;
}

HWND CreateButton(HWND parent, std::string_view caption, Bounds bounds, HFONT font, int commandId) {
  return CreateChild(parent, L"BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, commandId,
                     font);
}

HWND CreateBottomLine(HWND parent, Bounds bounds) {
  RegisterOnce(kBevelClass, BevelProc);
  return CreateChild(parent, kBevelClass, "", WS_VISIBLE, 0, bounds, 0, nullptr);
}

HWND CreatePanel(HWND parent, Bounds bounds) {
  RegisterOnce(kPanelClass, PanelProc);
  return CreateChild(parent, kPanelClass, "", WS_CLIPCHILDREN, 0, bounds, 0, nullptr);
}

HWND CreateServerPicture(HWND parent, int left, int top) {
  RegisterOnce(kPictureClass, PictureProc);
  return CreateChild(parent, kPictureClass, "", WS_VISIBLE, 0, Bounds{left, top, kPictureSize, kPictureSize}, 0,
                     nullptr);
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return wintext::ToGbk(text);
}

void SetWindowTextGbk(HWND window, std::string_view text) {
  SetWindowTextW(window, wintext::ToWide(text).c_str());
}

}  // namespace serverconfig
