#include "wizard/ui/LocalizeControl.h"

#include <stdexcept>

#include "engine/InstallWizard.h"
#include "text/TextRoutines.h"

void LocalizeControl(ui::TControl& control) {
  TInstallWizard* engine = Engine();
  if (engine == nullptr) throw std::logic_error("LocalizeControl needs the engine");
  if (control.Hint.empty()) {
    control.SetText(ReplaceText(control.Text(), "%s", engine->FInfo->GetProductName()));
  } else {
    control.SetText(engine->GetText(control.Hint, control.Text()));
  }
}
