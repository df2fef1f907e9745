#pragma once
// The wizard's main window (the frame): makes every page at once inside its page panel, shows one
// at a time, owns the button row (Previous, Next, Cancel), visits the pages the package lists,
// hands over to the progress page, which runs the installation while it is current, and governs
// closing: a question on ordinary pages, refusal while installing, a silent close at the end.

#include <memory>
#include <string>
#include <vector>

#include "wizard/BasePageForm.h"
#include "wizard/ui/Bevel.h"
#include "wizard/ui/Button.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/Image.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Panel.h"

// State of one button while a given page is current.
struct TPAGE_BUTTON_STAT {
  bool Enabled = true;
  bool Visible = true;
  std::string Caption;
};

// One row of the page table.
struct TPAGE_CHILD_FORM_DATA {
  int PageIndex = 0;
  std::unique_ptr<TfrmBasePage> PageForm;  // null when no class of the row's name is registered
  bool Listed = false;                     // the package's page list names the row's page
  TPAGE_BUTTON_STAT PrevButton;
  TPAGE_BUTTON_STAT NextButton;
  TPAGE_BUTTON_STAT CancelButton;
};

class TFrmSetup : public ui::TForm {
 public:
  // Rows of the page table, in their fixed order.
  enum TPageRow : int {
    kWelcomeRow = 0,
    kAgreementRow,
    kReadmeRow,
    kStartFolderRow,
    kComponentsRow,
    kInstallFolderRow,
    kTasksRow,
    kReadyRow,
    kProgressRow,
    kFinishRow,
    kRowCount
  };
  // Values of Tag: what closing does.
  static constexpr int kBrowsingTag = 0;     // ask first
  static constexpr int kInstallingTag = 9999;  // refuse
  static constexpr int kFinishedTag = 1;     // close without asking

  // Builds every page (their InitPage runs now) and the author link. Needs the engine and the
  // registered page classes.
  TFrmSetup();
  ~TFrmSetup() override;

  // Makes a row current: button states, then the page's EnterPage. The progress row runs the
  // installation in its EnterPage and then moves on by itself. Errors of the run pass through.
  void ShowPage(int index);
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void bNextClick();
  void bPreviousClick();
  void bCancelClick();
  // Whether the current page lets the user go on; tells the user why not.
  bool CheckPage();
  void NextPageIndex();
  void PrevPageIndex();
  // A page painted its picture: it shows in the strip below the pages too.
  void PagePaint(const ui::TPicture& picture);
  void PaintBoxPaint(HDC dc);
  void Label1Click();
  void Label1MouseEnter();
  void Label1MouseLeave();

  // While a page works on its own (the install-folder search), Previous and Next wait; released,
  // they take the current row's states again.
  void HoldNavigation(bool hold);

  const std::vector<TPAGE_CHILD_FORM_DATA>& Pages() const { return FPages; }
  TfrmBasePage* PageOf(int row) const;
  int PageIndex() const { return FPageIndex; }
  const std::string& AuthorWebsite() const { return FAuthorWebsite; }

  ui::TPaintBox PaintBox;
  ui::TBevel Bevel1;
  ui::TLabel Label1;
  ui::TPanel p_Parent;
  ui::TButton bPrevious;
  ui::TButton bNext;
  ui::TButton bCancel;

 private:
  void BuildPages();
  void AddPage(int row, const std::vector<std::string>& pageNames);
  void ShowAuthorLink();
  void LocalizeCaption();
  void ApplyButtonStates(const TPAGE_CHILD_FORM_DATA& row);
  void FocusDefaultButton();
  // Next without the user's checks: step 6 of showing the progress row.
  void GoNext();

  std::vector<TPAGE_CHILD_FORM_DATA> FPages;
  int FPageIndex = 0;
  // The picture the current page last painted; the page owns it.
  const ui::TPicture* FPagePicture = nullptr;
  std::string FAuthorWebsite;
};
