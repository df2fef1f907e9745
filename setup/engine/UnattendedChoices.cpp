#include "engine/UnattendedChoices.h"

#include "engine/InstallWizard.h"
#include "engine/Sysfunc.h"
#include "settings/FolderRoot.h"
#include "platform/FormatSize.h"
#include "text/GbkText.h"

namespace {

const char* const kInstallFolderPage = page_names::kInstallFolder;
// The setting whose fifth item is the message about a missing earlier installation.
constexpr const char* kSearchKey = "自动定位默认安装路径";

bool ListsPage(const TInstallWizard& engine, const char* page) {
  for (const std::string& name : engine.FInfo->GetPageNames()) {
    if (gbk::EqualsIgnoreAsciiCase(name, page)) return true;
  }
  return false;
}

// What the install-folder page does when it is shown and left with Next: its search for an
// earlier installation, whose messages are logged instead of shown. The disk search is left out
// when its result would be replaced by the folder "/D=" gives.
void PassInstallFolderPage(TInstallWizard& engine, bool folderGiven) {
  TCOMPILE_INSSEARCH_PARMS search;
  engine.FInfo->GetInstallSearch(search);
  if (engine.EarlierInstallationMissing()) {
    if (search.NotifyIfMissing) ShowSettingInfo(kSearchKey, search.Message);
    if (search.AbortIfMissing) {
      if (search.Message.empty()) {
        throw SetupRefusal(SetupExitCode::InstallationMissing, "没有找到本软件要求的早期安装，安装程序退出。");
      }
      throw SetupRefusal(SetupExitCode::InstallationMissing, search.Message, kSearchKey);
    }
  }
  if (search.SearchDisks && !folderGiven) engine.OfferInstallFolder(engine.FindInstallDirOnDisk(), RootFreeSpace);
}

std::string NoRoomText(const TInstallWizard& engine, const std::string& folder) {
  const std::string root = InstallFolderRoot(folder);
  const std::int64_t free = RootFreeSpace(root);
  if (free < 0) return "安装文件夹“" + folder + "”所在的磁盘“" + root + "”不存在或无法访问。";
  return "安装文件夹“" + folder + "”所在的磁盘空间不足：需要 " + FormatSize(engine.NeededSize()) + "，可用 " +
         FormatSize(free) + "。";
}

void RefuseChineseFolder(const TInstallWizard& engine) {
  if (engine.InstallDirBreaksChineseRule()) {
    throw SetupRefusal(SetupExitCode::BadInstallFolder,
                       "安装路径中不能带有中文字符！（" + engine.FParms.InstallDir + "）");
  }
}

}  // namespace

void ApplyCommandLineChoices(TInstallWizard& engine, const TSetupCommandLine& options) {
  const bool silentWithPages = options.Silent && engine.HasWizardPages();
  if (silentWithPages && ListsPage(engine, kInstallFolderPage)) PassInstallFolderPage(engine, options.HasInstallDir);
  if (options.HasInstallDir) {
    // The folder the administrator gave replaces whatever the package or its search offered.
    const TInstallWizard::TFolderOffer offer = engine.OfferInstallFolder(options.InstallDir, RootFreeSpace);
    // (The command line gave it canonical already; the test is the page's all the same.)
    if (offer == TInstallWizard::TFolderOffer::Unusable) {
      throw SetupRefusal(SetupExitCode::BadInstallFolder, engine.InstallFolderProblem());
    }
    if (offer != TInstallWizard::TFolderOffer::Taken) {
      throw SetupRefusal(SetupExitCode::BadInstallFolder, NoRoomText(engine, options.InstallDir));
    }
    RefuseChineseFolder(engine);
    return;
  }
  if (!silentWithPages) return;
  if (ListsPage(engine, kInstallFolderPage)) RefuseChineseFolder(engine);
  // The wizard would only warn here; a silent run stops before it writes anything it cannot finish.
  const std::string root = InstallFolderRoot(engine.FParms.InstallDir);
  if (!root.empty() && RootFreeSpace(root) <= engine.NeededSize()) {
    throw SetupRefusal(SetupExitCode::BadInstallFolder, NoRoomText(engine, engine.FParms.InstallDir));
  }
}
