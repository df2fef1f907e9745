#include "wizard/StartupWindows.h"

#include "engine/InstallWizard.h"
#include "wizard/BackgroundForm.h"
#include "wizard/LanguageForm.h"
#include "wizard/LoadingForm.h"
#include "wizard/SetupForm.h"
#include "wizard/ui/PendingError.h"

TSetupWindows::TSetupWindows() = default;
TSetupWindows::~TSetupWindows() = default;

// The two windows are made only when they are shown: a silent install without a background
// picture, or a package that hides its load progress, never creates them, nor the fonts and
// pictures they load. Nothing reports load progress before the loading window is shown.
void TSetupWindows::CreateLoadingWindow(TInstallWizard&) {}

void TSetupWindows::ShowLoadingWindow() {
  if (!frmLoading) frmLoading = std::make_unique<TfrmLoading>();
  frmLoading->Show();
}

void TSetupWindows::CloseLoadingWindow() {
  if (frmLoading) frmLoading->Close();
}

void TSetupWindows::ShowLanguageDialog(TInstallWizard&) {
  TfrmLanguage dialog;
  dialog.ShowModal();
}

void TSetupWindows::CreateBackgroundWindow(TInstallWizard&) {
  // An error raised inside a window handler while loading pumped messages surfaces here.
  ui::RethrowPendingError();
}

void TSetupWindows::ShowBackgroundWindow() {
  if (!frmBackground) frmBackground = std::make_unique<TfrmBackground>();
  frmBackground->Show();
}

void TSetupWindows::RunWizard(TInstallWizard&) {
  // The progress page runs the install inside the wizard's loop; an error of the run ends the
  // loop and comes out of ShowModal, for program start to report.
  TFrmSetup wizard;
  wizard.ShowModal();
}

void TSetupWindows::FreeWindows() {
  frmBackground.reset();
  frmLoading.reset();
}
