#pragma once
// What Windows tells of the DPI the program's windows are shown at.
//
// The manifest makes setup per-monitor aware (version 2) from Windows 10 version 1703 on, and
// system aware before: there, and wherever an entry below is missing from user32, every window
// has the DPI of the primary screen at logon (the system DPI). Wine reads it from
// HKEY_CURRENT_USER\Control Panel\Desktop, LogPixels.

#include <windows.h>

namespace ui {

// The system DPI: GetDpiForSystem, else the screen's LOGPIXELSY. 96 when Windows says nothing.
int SystemDpi();
// The DPI of the monitor the window is on: GetDpiForWindow, else the system DPI.
int WindowDpi(HWND window);
// The window rectangle (at 0, 0) around a client area of `width` x `height` window pixels, with
// the frame and caption Windows draws at `dpi` (AdjustWindowRectExForDpi, else
// AdjustWindowRectEx at the system DPI).
RECT WindowRectAround(int width, int height, DWORD style, DWORD exStyle, int dpi);
// GetSystemMetricsForDpi, else GetSystemMetrics (at the system DPI).
int SystemMetric(int index, int dpi);

}  // namespace ui
