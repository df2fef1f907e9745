/*
 * Lends the engine's texts to the window layer: LocalizeControl wraps an engine handle in a
 * temporary lookup, and a missing engine throws before the control is touched.
 */
#include "wizard/EngineTexts.h"

#include "wizard/PageEngine.h"
#include "wizard/ui/LocalizeControl.h"

namespace {

class TEngineTexts final : public ui::TTextLookup {
 public:
  explicit TEngineTexts(TPageEngine engine) : FEngine(engine) {}
  std::string Text(const std::string& code, const std::string& builtIn) const override {
    return FEngine.GetText(code, builtIn);
  }
  std::string ProductName() const override { return FEngine.Settings().GetProductName(); }

 private:
  TPageEngine FEngine;
};

}  // namespace

void LocalizeControl(ui::TControl& control) { ui::LocalizeControl(control, TEngineTexts(PageEngine("LocalizeControl"))); }
