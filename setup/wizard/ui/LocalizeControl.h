#pragma once
// Texts of controls in the chosen language. The window layer knows no language pack: the texts
// come in through TTextLookup, which the forms give it (wizard/EngineTexts.h).

#include <string>

#include "wizard/ui/Control.h"

namespace ui {

// The texts of the chosen language, as the window layer asks for them.
class TTextLookup {
 public:
  virtual ~TTextLookup() = default;
  // The text for `code`: the language pack's when it has the code (even an empty one), else
  // `builtIn`; every "%s" replaced by the product name.
  virtual std::string Text(const std::string& code, const std::string& builtIn) const = 0;
  // The name "%s" stands for in a text without a code.
  virtual std::string ProductName() const = 0;
};

// The control's text becomes the text for its Hint code, with its current text as the built-in
// one. A control without a Hint keeps its text, with every "%s" replaced all the same.
void LocalizeControl(TControl& control, const TTextLookup& texts);

}  // namespace ui
