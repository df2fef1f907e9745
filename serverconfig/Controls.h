#pragma once
// The few controls the settings window needs, as child windows at fixed places in client pixels.
// Text is GBK; every call converts it with code page 936 and uses the wide API.
//
// Child windows belong to their parent and are destroyed with it, so these functions hand out
// plain HWNDs. Each throws std::runtime_error (with the Windows error code) when a window cannot be
// created.

#include "win32/Handles.h"
#include "win32/GdiObjects.h"

#include <string>
#include <string_view>

namespace serverconfig {

struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

// "face" in GBK, height in pixels as LOGFONT's lfHeight (negative: character height).
UniqueFont CreateFormFont(std::string_view face, int height, bool bold);

// A label sized to its text in the given font, with its top left corner at left, top.
HWND CreateLabel(HWND parent, std::string_view text, int left, int top, HFONT font);
HWND CreateEdit(HWND parent, std::string_view text, Bounds bounds, HFONT font, bool password);
HWND CreateButton(HWND parent, std::string_view caption, Bounds bounds, HFONT font, int commandId);
// A box whose bottom edge is drawn as a lowered line, like a bevel of that shape.
HWND CreateBottomLine(HWND parent, Bounds bounds);
// A raised panel that holds other controls; created hidden.
HWND CreatePanel(HWND parent, Bounds bounds);
// A 32 x 32 picture of a database server.
HWND CreateServerPicture(HWND parent, int left, int top);

std::string WindowText(HWND window);
void SetWindowTextGbk(HWND window, std::string_view text);

}  // namespace serverconfig
