#include "wizard/SelectInsFolderForm.h"

#include <stdexcept>

#include "engine/FreeSpace.h"
#include "engine/Sysfunc.h"
#include "platform/FormatSize.h"
#include "settings/FolderRoot.h"
#include "wizard/EngineTexts.h"
#include "wizard/PageEngine.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/SetupForm.h"
#include "wizard/ui/BusyCursor.h"
#include "wizard/ui/Fonts.h"

namespace {

const char* const kSection = page_names::kInstallFolder;
// The setting whose fifth item is the message about a missing earlier installation.
constexpr const char* kSearchKey = "自动定位默认安装路径";

// Places, in design pixels.
constexpr int kLabel10Left = 20, kLabel10Top = 14;
constexpr int kLabel11Left = 30, kLabel11Top = 36;
// Two lines: the sentence holds the product name.
constexpr ui::TBounds kLabel1{30, 76, 460, 28};
constexpr ui::TBounds kLabel2{30, 104, 460, 28};
constexpr ui::TBounds kEdit1{30, 140, 370, 21};
constexpr ui::TBounds kBitBtn1{410, 138, 75, 25};
constexpr int kLabel14Left = 30, kLabel14Top = 196;
constexpr int kNeedsSizeLeft = 150, kNeedsSizeTop = 196;
constexpr int kLabel20Left = 30, kLabel20Top = 218;
constexpr int kDrvSizeLeft = 150, kDrvSizeTop = 218;
constexpr ui::TBounds kPanel1{60, 176, 390, 64};
constexpr int kLabel3Left = 12, kLabel3Top = 14;
constexpr ui::TBounds kLabel4{12, 38, 366, 14};
constexpr unsigned kTimer1Interval = 100;
constexpr unsigned long long kPathRedrawInterval = 100;  // milliseconds: ten paths a second at most
// In place of the free space of a drive that Windows cannot query.
constexpr const char* kNoSuchDrive = "不存在或无法访问";

// Thrown out of the search when the user has agreed to leave the wizard.
struct TSearchStopped {};

// The search callback, cleared however the search ends.
class TSearchCallback {
 public:
  explicit TSearchCallback(TSearchEvent event) { PageEngine().SetOnSearchProgress(std::move(event)); }
  ~TSearchCallback() {
    if (PageEngineAvailable()) PageEngine().SetOnSearchProgress(nullptr);
  }
  TSearchCallback(const TSearchCallback&) = delete;
  TSearchCallback& operator=(const TSearchCallback&) = delete;
};

}  // namespace

TfrmSelectInsFolder::TfrmSelectInsFolder()
    : Label10(*this, kLabel10Left, kLabel10Top, "选择软件的安装目录"),
      Label11(*this, kLabel11Left, kLabel11Top, "请选择安装目录，如不选择安装向导将选择默认的目录进行安装"),
      Label1(*this, kLabel1, "安装程序将安装“%s”到下列文件夹中。"),
      Label2(*this, kLabel2, "单击“下一步”按钮继续，如果您想选择其它的文件夹请点击“浏览”按钮。"),
      Edit1(*this, kEdit1),
      BitBtn1(*this, kBitBtn1, "浏览(&B)..."),
      Label14(*this, kLabel14Left, kLabel14Top, "安装所需空间大小"),
      lNeedsSize(*this, kNeedsSizeLeft, kNeedsSizeTop, "lNeedsSize"),
      Label20(*this, kLabel20Left, kLabel20Top, "目标驱动器剩余空间"),
      lDrvSize(*this, kDrvSizeLeft, kDrvSizeTop, "lDrvSize"),
      Panel1(*this, kPanel1),
      Label3(Panel1, kLabel3Left, kLabel3Top, "安装程序正在自动搜索默认安装路径，请稍候......"),
      Label4(Panel1, kLabel4, ""),
      Timer1(*this) {
  Label10.Hint = "022";
  Label11.Hint = "023";
  Label1.Hint = "024";
  Label2.Hint = "025";
  BitBtn1.Hint = "057";
  Label14.Hint = "048";
  Label20.Hint = "049";
  Label10.SetFont(ui::BoldFontSpec());
  for (ui::TLabel* label : {&Label10, &Label11, &Label1, &Label2, &Label14, &lNeedsSize, &Label20, &lDrvSize}) {
    label->SetTransparent(true);
  }
  Label1.SetWordWrap(true);
  Label2.SetWordWrap(true);
  Label4.SetPathEllipsis(true);
  Panel1.SetVisible(false);
  Timer1.SetInterval(kTimer1Interval);
  Timer1.SetEnabled(false);
  Timer1.SetOnTimer([this] { Timer1Timer(); });
  Edit1.OnChange = [this] { Edit1Change(); };
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
}

void TfrmSelectInsFolder::InitPage() {
  LoadPagePicture(kSection);
  FAllowEdit = PageEngine().Settings().GetValue(kSection, "允许用户修改安装路径") == "是";
  LocalizeControl(BitBtn1);
  TfrmBasePage::InitPage();
  Edit1.SetText(PageEngine().Choices().InstallDir);
  Edit1.SetReadOnly(!FAllowEdit);
  BitBtn1.SetEnabled(FAllowEdit);
  TCOMPILE_INSSEARCH_PARMS search;
  PageEngine().Settings().GetInstallSearch(search);
  Panel1.SetVisible(search.SearchDisks);
}

std::int64_t TfrmSelectInsFolder::NeededSize() const { return PageEngine().NeededSize(); }

void TfrmSelectInsFolder::EnterPage() {
  TfrmBasePage::EnterPage();
  lNeedsSize.SetCaption(FormatSize(NeededSize()));
  TCOMPILE_INSSEARCH_PARMS search;
  PageEngine().Settings().GetInstallSearch(search);
  if (search.RegKey.empty() && !search.SearchDisks) return;
  HoldNavigation(true);
  Timer1.SetEnabled(true);
}

void TfrmSelectInsFolder::HoldNavigation(bool hold) {
  if (auto* frame = dynamic_cast<TFrmSetup*>(ui::ParentForm(*this))) frame->HoldNavigation(hold);
}

void TfrmSelectInsFolder::Timer1Timer() {
  Timer1.SetEnabled(false);
  struct TNavigationRelease {
    TfrmSelectInsFolder& page;
    ~TNavigationRelease() { page.HoldNavigation(false); }
  } release{*this};
  // Another page became current meanwhile: no search runs behind it.
  if (!Visible()) return;
  TCOMPILE_INSSEARCH_PARMS search;
  PageEngine().Settings().GetInstallSearch(search);
  ui::TBusyCursor busy;
  TSearchCallback callback([this](const std::string& path) { SearchProgress(path); });
  try {
    if (PageEngine().EarlierInstallationMissing()) {
      if (search.NotifyIfMissing) ShowSettingInfo(kSearchKey, search.Message);
      if (search.AbortIfMissing) {
        ShowSettingInfo(kSearchKey, search.Message);
        PageEngine().QuitSetup();
      }
    }
    // The program is ending; its quit request would also keep the search's message pumping
    // from ever waiting.
    if (search.SearchDisks && !PageEngine().QuitRequested()) {
      FLastPathShown = 0;
      Label4.SetCaption("");
      Label4.SetVisible(true);
      Edit1.SetText(PageEngine().FindInstallDirOnDisk());
    }
  } catch (const TSearchStopped&) {
    // The user agreed to leave the wizard while the disks were searched.
  }
  Panel1.SetVisible(false);
}

void TfrmSelectInsFolder::SearchProgress(const std::string& path) {
  const unsigned long long now = GetTickCount64();
  if (now - FLastPathShown >= kPathRedrawInterval) {
    FLastPathShown = now;
    Label4.SetCaption(path);
  }
  ProcessMessages();
  if (ui::TForm* frame = ui::ParentForm(*this); frame != nullptr && frame->ModalResult() != ui::mrNone) {
    throw TSearchStopped{};
  }
}

std::int64_t TfrmSelectInsFolder::FreeSpaceBelow(const std::string& root) {
  if (root.size() < 2 || root[0] != '\\') return RootFreeSpace(root);
  if (root != FLastShare) {
    FLastShare = root;
    FLastShareFree = RootFreeSpace(root);
  }
  return FLastShareFree;
}

void TfrmSelectInsFolder::Edit1Change() { ShowFolderState(OfferTypedFolder()); }

TFolderOffer TfrmSelectInsFolder::OfferTypedFolder() {
  return PageEngine().OfferInstallFolder(Edit1.Text(), [this](const std::string& root) { return FreeSpaceBelow(root); });
}

void TfrmSelectInsFolder::ShowFolderState(TFolderOffer offer) {
  // Text without a root yet (a lone letter while typing) leaves the last state standing.
  if (offer == TFolderOffer::NotAFolder) return;
  const std::string root = offer == TFolderOffer::Taken ? InstallFolderRoot(PageEngine().Choices().InstallDir)
                                                                        : InstallFolderRoot(Edit1.Text());
  if (root.empty()) return;
  if (FreeSpaceBelow(root) < 0) {
    lDrvSize.SetCaption(kNoSuchDrive);
  } else {
    ShowDriveFree(root);
  }
}

std::string TfrmSelectInsFolder::CheckFolder() {
  // An empty box leaves the folder the installation has (a package may install nothing there).
  if (Edit1.Text().empty()) return {};
  // Asked again: the user may have made room, or plugged the drive in, since the last key.
  const TFolderOffer offer = OfferTypedFolder();
  ShowFolderState(offer);
  switch (offer) {
    case TFolderOffer::Taken:
      return {};
    case TFolderOffer::Unusable:
      return PageEngine().InstallFolderProblem();
    case TFolderOffer::NoRoom:
    case TFolderOffer::NotAFolder:
      break;
  }
  return "磁盘空间不足！";
}

void TfrmSelectInsFolder::ShowDriveFree(const std::string& root) { lDrvSize.SetCaption(FormatSize(FreeSpaceBelow(root))); }

void TfrmSelectInsFolder::BitBtn1Click() {
  TfrmSelectFolder dialog;
  dialog.SetValue(Edit1.Text());
  dialog.SetKind(tfkFolder);
  // Owned by the wizard: above it, without a taskbar button of its own.
  if (dialog.ShowModal(ui::ParentForm(*this)) == ui::mrOk) Edit1.SetText(dialog.Value());
}
