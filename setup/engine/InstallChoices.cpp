// The install choices, the language, the music.
#include "engine/CustomInstallWizard.h"
#include "engine/WinFiles.h"
#include "text/CommaList.h"
#include "text/GbkText.h"
#include "text/IniFile.h"
#include "text/InstallFolder.h"
#include "text/LanguageTexts.h"

namespace {

// The default shown on the install-folder page in the form the run will use. A default that
// cannot be made canonical stays as the package gives it: the page's check and the run refuse it.
std::string CanonicalOrAsGiven(const std::string& folder) {
  TInstallFolder canonical = CanonicalInstallFolder(folder);
  return canonical.Problem.empty() ? canonical.Folder : folder;
}

}  // namespace

void TCustomInstallWizard::InitProcessParms() {
  const TCompileInfo& info = *FInfo;
  FParms.StartMenuFolder = info.GetDefaultStartMenuFolder();
  FParms.Components = info.GetComponentNames();
  FParms.InstallDir = CanonicalOrAsGiven(info.GetDefaultInstallDir());
  FParms.StartMenuIcons = true;
  FParms.DesktopIcon = info.GetDesktopShortcut();
  FParms.QuickLaunchIcon = info.GetQuickLaunchShortcut();
  FParms.RunAppValue = info.GetRunApplication();
  FParms.HomePageValue = info.GetHomePage();
  FParms.ReadmeValue = info.GetOpenReadme();
  FParms.RunApp = !FParms.RunAppValue.empty();
  FParms.SetHomePage = !FParms.HomePageValue.empty();
  FParms.OpenReadme = !FParms.ReadmeValue.empty();
  FParms.Reboot = info.GetRestartAfterInstall();
  FParms.MessageBefore = info.GetMessageBeforeInstall();
  FParms.MessageAfter = info.GetMessageAfterInstall();
  FParms.WebLinkAfter = info.GetWebLinkAfterInstall();
  FParms.FilesSize = info.GetFilesSize();
  std::string found = FindInstallDirInRegistry();
  if (!found.empty()) FParms.InstallDir = CanonicalOrAsGiven(found);
}

void TCustomInstallWizard::ReplaceSettingValue(const std::string& oldValue, const std::string& newValue) {
  for (TCOMPILE_INFO_DATA& entry : FInfo->FInfoList) {
    if (gbk::EqualsIgnoreAsciiCase(entry.Value, oldValue)) entry.Value = newValue;
  }
}

std::int64_t TCustomInstallWizard::GetComponentsSize() const {
  std::vector<std::string> selected = ParseCommaList(FParms.Components);
  std::int64_t total = 0;
  for (const TCOMPILE_COMPONENT_DATA& component : FInfo->FComponentList) {
    for (const std::string& name : selected) {
      if (gbk::EqualsIgnoreAsciiCase(name, component.Name)) {
        total += static_cast<std::int64_t>(static_cast<std::uint32_t>(component.Size));
        break;
      }
    }
  }
  return total;
}

void TCustomInstallWizard::StartMusic() {
  std::string music = FInfo->GetBackgroundMusic();
  if (FSilent || music.empty() || !FileExists(music) || !FileExists(FPlayerFile)) return;
  FZipDLL->LoadPlayer(FPlayerFile);
  FZipDLL->StartPlay(music);
}

void TCustomInstallWizard::SelectLanguage(const std::string& language) {
  FLanguage = language;
  std::string pack = FInfo->GetLanguageFile();
  if (!pack.empty()) LoadLanguagePack(pack);
}

void TCustomInstallWizard::LoadLanguagePack(const std::string& file) {
  std::string content;
  if (!ReadSmallFile(file, content)) content.clear();
  LoadLanguageTexts(TIniFile(content), FLanguage, FTexts);
}

std::string TCustomInstallWizard::GetText(const std::string& code, const std::string& defaultText) const {
  return LocalizedText(FTexts, code, defaultText, FInfo->GetProductName());
}

std::string TCustomInstallWizard::FindText(const std::string& code) const {
  bool found = false;
  return LookupText(FTexts, code, found);
}
