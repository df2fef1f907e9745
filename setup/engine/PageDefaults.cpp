// The rules behind the install-folder page and the language dialog, kept here so that the
// pages and a silent run ("/S") reach the same choices.
#include "engine/InstallWizard.h"
#include "text/CommaList.h"
#include "settings/FolderRoot.h"
#include "text/InstallFolder.h"
#include "engine/SetupCommandLine.h"

std::int64_t TInstallWizard::NeededSize() const { return GetComponentsSize() + FParms.FilesSize; }

TInstallWizard::TFolderOffer TInstallWizard::OfferInstallFolder(
    const std::string& folder, const std::function<std::int64_t(const std::string& root)>& freeSpace) {
  FInstallFolderProblem.clear();
  const TInstallFolder canonical = CanonicalInstallFolder(folder);
  // A lone letter, "X:" or a relative path is no folder yet (typing "D:\App" passes them).
  if (!canonical.Rooted) return TFolderOffer::NotAFolder;
  if (!canonical.Problem.empty()) {
    FInstallFolderProblem = canonical.Problem;
    return TFolderOffer::Unusable;
  }
  if (freeSpace(InstallFolderRoot(canonical.Folder)) <= NeededSize()) return TFolderOffer::NoRoom;
  FParms.InstallDir = canonical.Folder;
  return TFolderOffer::Taken;
}

void TInstallWizard::MakeInstallDirCanonical() {
  if (FParms.InstallDir.empty()) return;
  TInstallFolder canonical = CanonicalInstallFolder(FParms.InstallDir);
  if (!canonical.Problem.empty()) throw SetupRefusal(SetupExitCode::BadInstallFolder, canonical.Problem);
  FParms.InstallDir = std::move(canonical.Folder);
}

bool TInstallWizard::InstallDirBreaksChineseRule() const {
  if (FInfo->GetValue(page_names::kInstallFolder, "安装路径不能有中文名称") != "是") return false;
  for (char c : FParms.InstallDir) {
    if (static_cast<unsigned char>(c) >= 127) return true;
  }
  return false;
}

bool TInstallWizard::EarlierInstallationMissing() {
  TCOMPILE_INSSEARCH_PARMS search;
  FInfo->GetInstallSearch(search);
  return !search.RegKey.empty() && FindInstallDirInRegistry().empty();
}

std::vector<std::string> TInstallWizard::OfferedLanguages() const {
  const std::string languages = FInfo->GetValue("Compile", "多语言包");
  if (languages.empty()) return {};
  return ParseCommaList(languages);
}
