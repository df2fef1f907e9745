#pragma once
// The forms' way to the texts of the chosen language: the window layer's LocalizeControl with
// the engine's texts (GetText and the product name).

#include "wizard/ui/Control.h"

// The control's text becomes the engine's text for the control's Hint code, with its current
// text as the built-in one (GetText: the language pack's text when it has the code, even an
// empty one; every "%s" replaced by the product name). A control without a Hint keeps its text,
// with every "%s" replaced all the same. Throws std::logic_error when there is no engine.
void LocalizeControl(ui::TControl& control);
