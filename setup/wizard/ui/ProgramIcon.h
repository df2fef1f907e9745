#pragma once
// The program's own icon (its first icon group: setup's neutral one, or the installer's icon a
// package gives in its stub), for the caption, the taskbar and Alt+Tab.

#include <windows.h>

#include "win32/GdiObjects.h"

namespace ui {

// The program's icon drawn at `size` x `size` pixels (the image of the group nearest that size);
// empty when the program has no icon.
UniqueIcon ProgramIcon(int size);
// The same, shared by every caller and never destroyed: for a window class.
HICON SharedProgramIcon(int size);

}  // namespace ui
