#include "wizard/ui/BusyCursor.h"

#include <windows.h>

namespace ui {
namespace {
int gBusy = 0;
}  // namespace

TBusyCursor::TBusyCursor() {
  ++gBusy;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

TBusyCursor::~TBusyCursor() {
  if (--gBusy == 0) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

bool CursorBusy() { return gBusy > 0; }

}  // namespace ui
