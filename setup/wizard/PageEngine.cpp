/*
 * Passes the forms' calls on to the one engine object that Engine() returns. PageEngine checks for
 * that object once and wraps it in a TPageEngine, which holds only a reference, so copies are
 * cheap and act on the same run. The members do not check again, so a handle must not be used
 * after the engine is gone.
 */
#include "wizard/PageEngine.h"

#include <stdexcept>

#include "engine/InstallWizard.h"

// Hands out the engine's own parameters: an assignment such as Choices().Components = names takes
// effect at once, with no separate save.
TINSTALL_PROCESS_PARMS& TPageEngine::Choices() { return FEngine.FParms; }

// FInfo must be set before this is called, and the returned reference is valid only while that
// object lives.
const TCompileInfo& TPageEngine::Settings() const { return *FEngine.FInfo; }

std::string TPageEngine::GetText(const std::string& code, const std::string& defaultText) const {
  return FEngine.GetText(code, defaultText);
}

std::string TPageEngine::FindText(const std::string& code) const { return FEngine.FindText(code); }

const std::string& TPageEngine::Language() const { return FEngine.FLanguage; }

std::vector<std::string> TPageEngine::OfferedLanguages() const { return FEngine.OfferedLanguages(); }

void TPageEngine::SelectLanguage(const std::string& language) { FEngine.SelectLanguage(language); }

std::int64_t TPageEngine::NeededSize() const { return FEngine.NeededSize(); }

TFolderOffer TPageEngine::OfferInstallFolder(const std::string& folder,
                                             const std::function<std::int64_t(const std::string& root)>& freeSpace) {
  return FEngine.OfferInstallFolder(folder, freeSpace);
}

const std::string& TPageEngine::InstallFolderProblem() const { return FEngine.InstallFolderProblem(); }

bool TPageEngine::InstallDirBreaksChineseRule() const { return FEngine.InstallDirBreaksChineseRule(); }

bool TPageEngine::EarlierInstallationMissing() { return FEngine.EarlierInstallationMissing(); }

std::string TPageEngine::FindInstallDirOnDisk() { return FEngine.FindInstallDirOnDisk(); }

void TPageEngine::RunInstall() { FEngine.RunInstall(); }

void TPageEngine::QuitSetup() { FEngine.QuitSetup(); }

bool TPageEngine::QuitRequested() const { return FEngine.QuitRequested(); }

void TPageEngine::SetOnLoadProgress(TProgressEvent event) { FEngine.SetOnLoadProgress(std::move(event)); }

void TPageEngine::SetOnInstallProgress(TProgressEvent event) { FEngine.SetOnInstallProgress(std::move(event)); }

void TPageEngine::SetOnSearchProgress(TSearchEvent event) { FEngine.SetOnSearchProgress(std::move(event)); }

TPageEngine PageEngine(const char* user) {
  TInstallWizard* engine = Engine();
  // The name given by the caller starts the message, so PageEngine("LocalizeControl") reports
  // "LocalizeControl needs the engine".
  if (engine == nullptr) throw std::logic_error(std::string(user) + " needs the engine");
  return TPageEngine(*engine);
}

bool PageEngineAvailable() { return Engine() != nullptr; }
