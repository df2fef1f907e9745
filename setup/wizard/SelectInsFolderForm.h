#pragma once
// The install-folder page ("安装文件夹"): the folder the application goes to, the space it needs
// and the space left there, and the optional search for an earlier installation's folder (in
// the registry, then on the disks), which runs shortly after each visit begins.

#include <cstdint>
#include <string>

#include "engine/EngineEvents.h"
#include "wizard/BasePageForm.h"
#include "wizard/ui/Button.h"
#include "wizard/ui/Edit.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Panel.h"
#include "wizard/ui/Timer.h"

class TfrmSelectInsFolder : public TfrmBasePage {
 public:
  TfrmSelectInsFolder();

  void InitPage() override;
  // Shows the needed size and arms the search when the package asks for one; the wizard's
  // Previous and Next wait until the search has ended.
  void EnterPage() override;
  // The search: registry lookup (with its messages), then the disk search into Edit1. The
  // cursor, the search callback and the wizard's buttons come back however it ends.
  void Timer1Timer();
  // One searched path: shown under the notice, and the window kept alive.
  void SearchProgress(const std::string& path);
  // A text with a root (drive or network share) becomes the install folder when that root has
  // more room than needed. Whatever the outcome, lDrvSize shows the root's free space, or that it
  // cannot be reached; no box interrupts the typing (the check comes with Next, CheckFolder).
  // Text that is no folder yet changes nothing.
  void Edit1Change();
  // Next on this page: offers the box's text once more and gives what to tell the user when it
  // cannot be the install folder ("磁盘空间不足！" for a root without room, a missing drive or
  // text without a root; the reason of the "/D=" test), empty when it can, or when the box is
  // empty.
  std::string CheckFolder();
  // The free space below `root` as size text in lDrvSize.
  void ShowDriveFree(const std::string& root);
  void BitBtn1Click();

  bool AllowEdit() const { return FAllowEdit; }
  // What the installation needs: the chosen components and the files.
  std::int64_t NeededSize() const;

  ui::TLabel Label10;
  ui::TLabel Label11;
  ui::TLabel Label1;
  ui::TLabel Label2;
  ui::TEdit Edit1;
  ui::TButton BitBtn1;
  ui::TLabel Label14;
  ui::TLabel lNeedsSize;
  ui::TLabel Label20;
  ui::TLabel lDrvSize;
  ui::TPanel Panel1;
  ui::TLabel Label3;
  ui::TLabel Label4;
  ui::TTimer Timer1;

 private:
  std::int64_t FreeSpaceBelow(const std::string& root);
  TFolderOffer OfferTypedFolder();
  void ShowFolderState(TFolderOffer offer);
  void HoldNavigation(bool hold);

  bool FAllowEdit = false;
  // A network share answers slowly when its server is away: asked once while it stays the same.
  std::string FLastShare;
  std::int64_t FLastShareFree = -1;
  unsigned long long FLastPathShown = 0;  // tick of the last path shown under the notice
};
