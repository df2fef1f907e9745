#include "wizard/ui/LocalizeControl.h"

#include "text/TextRoutines.h"

namespace ui {

void LocalizeControl(TControl& control, const TTextLookup& texts) {
  if (control.Hint.empty()) {
    control.SetText(ReplaceText(control.Text(), "%s", texts.ProductName()));
  } else {
    control.SetText(texts.Text(control.Hint, control.Text()));
  }
}

}  // namespace ui
