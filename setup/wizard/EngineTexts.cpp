#include "wizard/EngineTexts.h"

#include <stdexcept>

#include "engine/InstallWizard.h"
#include "wizard/ui/LocalizeControl.h"

namespace {

class TEngineTexts final : public ui::TTextLookup {
 public:
  explicit TEngineTexts(const TInstallWizard& engine) : FEngine(engine) {}
  std::string Text(const std::string& code, const std::string& builtIn) const override {
    return FEngine.GetText(code, builtIn);
  }
  std::string ProductName() const override { return FEngine.FInfo->GetProductName(); }

 private:
  const TInstallWizard& FEngine;
};

}  // namespace

void LocalizeControl(ui::TControl& control) {
  const TInstallWizard* engine = Engine();
  if (engine == nullptr) throw std::logic_error("LocalizeControl needs the engine");
  ui::LocalizeControl(control, TEngineTexts(*engine));
}
