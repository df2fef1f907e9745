#pragma once
// The hourglass over every window of the program while long work runs on the user-interface
// thread. Windows asks each window for its cursor on every mouse move (WM_SETCURSOR); the layer's
// windows answer with the hourglass while a TBusyCursor lives, so the next move does not put the
// arrow back.

namespace ui {

class TBusyCursor {
 public:
  TBusyCursor();
  // The normal cursor again, whichever way the work ended.
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Whether a TBusyCursor is alive.
bool CursorBusy();

}  // namespace ui
