#include "wizard/StartupWindows.h"

#include "engine/InstallWizard.h"
#include "wizard/BackgroundForm.h"
#include "wizard/LanguageForm.h"
#include "wizard/LoadingForm.h"
#include "wizard/SetupForm.h"
#include "wizard/ui/PendingError.h"

TSetupWindows::TSetupWindows() = default;
TSetupWindows::~TSetupWindows() = default;

void TSetupWindows::CreateLoadingWindow(TInstallWizard&) { frmLoading = std::make_unique<TfrmLoading>(); }

void TSetupWindows::ShowLoadingWindow() {
  if (frmLoading) frmLoading->Show();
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
  frmBackground = std::make_unique<TfrmBackground>();
}

void TSetupWindows::ShowBackgroundWindow() {
  if (frmBackground) frmBackground->Show();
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
