#pragma once
// The wizard's way into the engine: what a form may read and change of the run, and nothing
// more. The user's choices (install folder, start-menu folder, tasks, components, finish options),
// the package's settings, the texts of the chosen language, and the few engine operations a form
// starts (the folder checks of the install-folder page, the install run, the language switch,
// ending the program). The forms include this instead of the engine object, so what they can
// reach is written down in one place.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/EngineEvents.h"
#include "engine/InstallParms.h"
#include "settings/CompileInfo.h"

class TInstallWizard;

class TPageEngine {
 public:
  explicit TPageEngine(TInstallWizard& engine) : FEngine(engine) {}

  // --- the user's choices and the package's settings ---
  TINSTALL_PROCESS_PARMS& Choices();
  const TCompileInfo& Settings() const;

  // --- texts: the chosen language's text of `code`, the built-in `defaultText` when it has none
  // (every "%s" the product name); FindText: the language's text alone, empty when it has none ---
  std::string GetText(const std::string& code, const std::string& defaultText) const;
  std::string FindText(const std::string& code) const;
  const std::string& Language() const;
  std::vector<std::string> OfferedLanguages() const;
  void SelectLanguage(const std::string& language);

  // --- the install-folder page (TInstallWizard says what each does) ---
  std::int64_t NeededSize() const;
  TFolderOffer OfferInstallFolder(const std::string& folder,
                                  const std::function<std::int64_t(const std::string& root)>& freeSpace);
  const std::string& InstallFolderProblem() const;
  bool InstallDirBreaksChineseRule() const;
  bool EarlierInstallationMissing();
  std::string FindInstallDirOnDisk();

  // --- the run and the program ---
  void RunInstall();
  void QuitSetup();
  bool QuitRequested() const;
  void SetOnLoadProgress(TProgressEvent event);
  void SetOnInstallProgress(TProgressEvent event);
  void SetOnSearchProgress(TSearchEvent event);

 private:
  TInstallWizard& FEngine;
};

// The run's engine for the forms. Throws std::logic_error naming `user` when there is none (a
// form made before program start made the engine).
TPageEngine PageEngine(const char* user = "a wizard form");
// Whether there is an engine: for the forms' clean-up, which may run after it has gone.
bool PageEngineAvailable();
