#include "wizard/ui/Control.h"

#include <utility>

#include "wizard/ui/Dpi.h"
#include "wizard/ui/WinControl.h"

namespace ui {

TControl::TControl(TWinControl* parent, const TBounds& bounds, std::string text)
    : FBounds(bounds), FText(std::move(text)), FParent(parent) {
  if (FParent != nullptr) FParent->InsertControl(this);
}

TControl::~TControl() {
  if (FParent != nullptr) FParent->RemoveControl(this);
}

int TControl::Dpi() const {
  const TControl* top = this;
  while (top->FParent != nullptr) top = top->FParent;
  return top->FDpi > 0 ? top->FDpi : SystemDpi();
}

void TControl::SetBounds(const TBounds& bounds) { FBounds = bounds; }

void TControl::SetVisible(bool visible) { FVisible = visible; }

void TControl::SetText(const std::string& text) { FText = text; }

}  // namespace ui
