#include "wizard/SetupForm.h"

#include <stdexcept>

#include "engine/FinishActions.h"
#include "engine/Sysfunc.h"
#include "text/GbkText.h"
#include "wizard/PageClasses.h"
#include "wizard/PageEngine.h"
#include "wizard/SelectInsFolderForm.h"

namespace {

// Places of the frame's controls, in design pixels.
constexpr ui::TBounds kClient{0, 0, 511, 335};
constexpr ui::TBounds kBevel1{1, 296, 508, 2};
constexpr int kLabel1Left = 9;
constexpr int kLabel1Top = 308;
constexpr ui::TBounds kPageParent{0, 0, 511, 296};
constexpr ui::TBounds kPrevious{252, 303, 75, 25};
constexpr ui::TBounds kNext{332, 303, 75, 25};
constexpr ui::TBounds kCancel{423, 303, 75, 25};

constexpr COLORREF kLinkBlue = 0xFF0000;   // BGR: blue
constexpr COLORREF kLinkBrown = 0x004080;  // BGR: red 128, green 64, blue 0

// A button's state in one row of the page table: its text code and built-in text.
struct TButtonSpec {
  bool Enabled;
  bool Visible;
  const char* Code;
  const char* Text;
};

constexpr TButtonSpec kDefaultPrevious{true, true, "038", "<-上一步(&P)"};
constexpr TButtonSpec kDefaultNext{true, true, "039", "下一步(&N)->"};
constexpr TButtonSpec kDefaultCancel{true, true, "060", "取消(&C)"};
constexpr TButtonSpec kFinishButton{true, true, "043", "完成(&F)"};

struct TPageTableRow {
  const char* ClassName;
  const char* PageName;  // the page list entry and settings section of the page
  TButtonSpec Previous;
  TButtonSpec Next;
  TButtonSpec Cancel;
};

constexpr TButtonSpec Disabled(TButtonSpec spec, bool visible) { return {false, visible, spec.Code, spec.Text}; }

const TPageTableRow kPageTable[TFrmSetup::kRowCount] = {
    {"TfrmFirst", page_names::kWelcome, Disabled(kDefaultPrevious, false), kDefaultNext, kDefaultCancel},
    {"TfrmProtect", page_names::kAgreement, kDefaultPrevious, {true, true, "041", "我同意(&T)"}, kDefaultCancel},
    {"TfrmSoftDescription", page_names::kReadme, kDefaultPrevious, kDefaultNext, kDefaultCancel},
    {"TfrmStartFolder", page_names::kStartMenu, kDefaultPrevious, kDefaultNext, kDefaultCancel},
    {"TfrmComponent", page_names::kComponents, kDefaultPrevious, kDefaultNext, kDefaultCancel},
    {"TfrmSelectInsFolder", page_names::kInstallFolder, kDefaultPrevious, kDefaultNext, kDefaultCancel},
    {"TfrmAddition", page_names::kTasks, kDefaultPrevious, kDefaultNext, kDefaultCancel},
    {"TfrmReady", page_names::kReady, kDefaultPrevious, {true, true, "042", "安装(&I)"}, kDefaultCancel},
    {"TfrmStartIns", page_names::kProgress, Disabled(kDefaultPrevious, true), Disabled(kDefaultNext, true),
     Disabled(kDefaultCancel, true)},
    {"TfrmFinishIns", page_names::kFinish, Disabled(kDefaultPrevious, false), Disabled(kDefaultNext, false), kFinishButton},
};

TPAGE_BUTTON_STAT ButtonState(const TButtonSpec& spec) {
  return {spec.Enabled, spec.Visible, PageEngine().GetText(spec.Code, spec.Text)};
}

void ApplyButtonState(ui::TButton& button, const TPAGE_BUTTON_STAT& state) {
  button.SetVisible(state.Visible);
  button.SetEnabled(state.Enabled);
  button.SetText(state.Caption);
}

}  // namespace

TFrmSetup::TFrmSetup()
    : ui::TForm(ui::TBorderStyle::Single, ui::biSystemMenu | ui::biMinimize),
      PaintBox(*this, kClient),
      Bevel1(*this, kBevel1, ui::TBevelShape::TopLine),
      Label1(*this, kLabel1Left, kLabel1Top, ""),
      p_Parent(*this, kPageParent),
      bPrevious(*this, kPrevious, kDefaultPrevious.Text),
      bNext(*this, kNext, kDefaultNext.Text),
      bCancel(*this, kCancel, kDefaultCancel.Text) {
  if (!PageEngineAvailable()) throw std::logic_error("TFrmSetup needs the engine");
  SetClientSize(kClient.Width, kClient.Height);
  SetPosition(ui::TPosition::DesktopCenter);
  p_Parent.SetBevelOuter(ui::TBevelCut::None);
  Label1.SetVisible(false);
  // A long author name ends before the buttons rather than under them.
  Label1.SetMaxWidth(kPrevious.Left - kLabel1Left - kLabel1Left);
  Label1.SetTransparent(true);
  Label1.SetFontColor(kLinkBlue);
  Label1.HandCursor = true;
  Label1.OnClick = [this] { Label1Click(); };
  Label1.OnMouseEnter = [this] { Label1MouseEnter(); };
  Label1.OnMouseLeave = [this] { Label1MouseLeave(); };
  bPrevious.Hint = kDefaultPrevious.Code;
  bNext.Hint = kDefaultNext.Code;
  bCancel.Hint = kDefaultCancel.Code;
  bPrevious.OnClick = [this] { bPreviousClick(); };
  bNext.OnClick = [this] { bNextClick(); };
  bCancel.OnClick = [this] { bCancelClick(); };
  bCancel.SetCancel(true);
  PaintBox.OnPaint = [this](HDC dc, const RECT&) { PaintBoxPaint(dc); };
  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };

  SetCaption("“%s”安装向导");
  BuildPages();
  LocalizeCaption();
}

TFrmSetup::~TFrmSetup() {
  // The pages go before the panel that holds them; none may call back into a frame being freed.
  for (TPAGE_CHILD_FORM_DATA& row : FPages) {
    if (row.PageForm) row.PageForm->OnPaint = nullptr;
  }
  FPagePicture = nullptr;
}

void TFrmSetup::BuildPages() {
  FPages.reserve(kRowCount);
  const std::vector<std::string> pageNames = PageEngine().Settings().GetPageNames();
  for (int row = 0; row < kRowCount; ++row) AddPage(row, pageNames);
  ShowAuthorLink();
}

void TFrmSetup::AddPage(int row, const std::vector<std::string>& pageNames) {
  const TPageTableRow& spec = kPageTable[row];
  TPAGE_CHILD_FORM_DATA data;
  data.PageIndex = static_cast<int>(FPages.size());
  data.PageForm = CreatePage(spec.ClassName);
  if (data.PageForm) {
    data.PageForm->EmbedIn(p_Parent);
    // Only the current page is shown, so that Tab, Enter and shortcut letters reach its
    // controls alone.
    data.PageForm->SetVisible(false);
  }
  for (const std::string& name : pageNames) {
    if (gbk::EqualsIgnoreAsciiCase(name, spec.PageName)) data.Listed = true;
  }
  data.PrevButton = ButtonState(spec.Previous);
  data.NextButton = ButtonState(spec.Next);
  data.CancelButton = ButtonState(spec.Cancel);
  FPages.push_back(std::move(data));
}

void TFrmSetup::ShowAuthorLink() {
  const std::string name = PageEngine().Settings().GetAuthorName();
  if (name.empty()) return;
  Label1.SetCaption(name);
  FAuthorWebsite = PageEngine().Settings().GetAuthorWebsite();
  Label1.SetVisible(true);
}

void TFrmSetup::LocalizeCaption() { SetCaption(PageEngine().GetText("059", Caption())); }

TfrmBasePage* TFrmSetup::PageOf(int row) const {
  if (row < 0 || row >= static_cast<int>(FPages.size())) return nullptr;
  return FPages[static_cast<std::size_t>(row)].PageForm.get();
}

void TFrmSetup::ApplyButtonStates(const TPAGE_CHILD_FORM_DATA& row) {
  ApplyButtonState(bPrevious, row.PrevButton);
  ApplyButtonState(bNext, row.NextButton);
  ApplyButtonState(bCancel, row.CancelButton);
}

void TFrmSetup::FocusDefaultButton() {
  const bool next = bNext.Visible() && bNext.Enabled();
  ui::TButton& chosen = next ? bNext : bCancel;
  (next ? bCancel : bNext).SetDefault(false);
  chosen.SetDefault(true);
  if (chosen.Visible() && chosen.Enabled()) chosen.SetFocus();
}

void TFrmSetup::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(FPages.size())) return;
  TPAGE_CHILD_FORM_DATA& row = FPages[static_cast<std::size_t>(index)];
  Tag = kBrowsingTag;
  ApplyButtonStates(row);
  if (index == kProgressRow) Tag = kInstallingTag;
  if (TfrmBasePage* page = row.PageForm.get()) {
    page->OnPaint = [this](const ui::TPicture& picture) { PagePaint(picture); };
    for (TPAGE_CHILD_FORM_DATA& other : FPages) {
      if (other.PageForm && other.PageForm.get() != page) other.PageForm->SetVisible(false);
    }
    FocusDefaultButton();
    page->EnterPage();
  }
  if (index == kProgressRow) {
    GoNext();
    if (FPageIndex == kProgressRow) {
      // No listed row after the progress row: the run must not start again, so the wizard stays
      // here, and only Cancel, now the finish button, is left.
      Tag = kFinishedTag;
      bPrevious.SetEnabled(false);
      bNext.SetEnabled(false);
      ApplyButtonState(bCancel, ButtonState(kFinishButton));
      FocusDefaultButton();
    }
    return;
  }
  if (index == kFinishRow) Tag = kFinishedTag;
  FocusDefaultButton();
}

void TFrmSetup::FormShow() { ShowPage(kWelcomeRow); }

void TFrmSetup::FormCloseQuery(bool& canClose) {
  if (Tag == kInstallingTag) {
    canClose = false;
    return;
  }
  if (Tag != kBrowsingTag) return;
  // The program is being ended (QuitSetup): nothing to ask.
  if (PageEngine().QuitRequested()) return;
  canClose = AskQuestion(PageEngine().GetText("062", "安装向导没有完成“%s”安装，确定要退出该安装向导吗？"));
}

bool TFrmSetup::CheckPage() {
  if (FPageIndex != kInstallFolderRow || !PageOf(kInstallFolderRow)) return true;
  // A folder that cannot take the installation keeps the page, with one box saying why: a root
  // without room or missing, or a piece the test of "/D=" refuses.
  auto* folderPage = dynamic_cast<TfrmSelectInsFolder*>(PageOf(kInstallFolderRow));
  const std::string refusal = folderPage != nullptr ? folderPage->CheckFolder() : PageEngine().InstallFolderProblem();
  if (!refusal.empty()) {
    ShowInfo(refusal);
    return false;
  }
  if (!PageEngine().InstallDirBreaksChineseRule()) return true;
  ShowInfo("安装路径中不能带有中文字符！");
  return false;
}

void TFrmSetup::NextPageIndex() {
  const int last = static_cast<int>(FPages.size()) - 1;
  if (FPageIndex < -1 || FPageIndex > last) return;
  for (int row = FPageIndex + 1; row <= last; ++row) {
    // A listed row whose class is not registered has no page and is passed over.
    if (FPages[static_cast<std::size_t>(row)].Listed && FPages[static_cast<std::size_t>(row)].PageForm) {
      FPageIndex = row;
      return;
    }
  }
}

void TFrmSetup::PrevPageIndex() {
  const int last = static_cast<int>(FPages.size()) - 1;
  if (FPageIndex < 0 || FPageIndex > last) return;
  for (int row = FPageIndex - 1; row >= 0; --row) {
    if (FPages[static_cast<std::size_t>(row)].Listed && FPages[static_cast<std::size_t>(row)].PageForm) {
      FPageIndex = row;
      return;
    }
  }
}

void TFrmSetup::GoNext() {
  if (!CheckPage()) return;
  const int before = FPageIndex;
  NextPageIndex();
  // From the progress row the frame only ever moves on: its run must not start a second time.
  if (before == kProgressRow && FPageIndex == kProgressRow) return;
  ShowPage(FPageIndex);
}

void TFrmSetup::bNextClick() {
  // A click queued before the buttons were disabled (a double click on "安装(&I)") finds the run
  // under way or over; it does nothing.
  if (Tag == kInstallingTag || !bNext.Enabled() || !bNext.Visible()) return;
  GoNext();
}

void TFrmSetup::bPreviousClick() {
  if (Tag == kInstallingTag || !bPrevious.Enabled() || !bPrevious.Visible()) return;
  PrevPageIndex();
  ShowPage(FPageIndex);
}

void TFrmSetup::bCancelClick() { Close(); }

void TFrmSetup::HoldNavigation(bool hold) {
  if (hold) {
    bPrevious.SetEnabled(false);
    bNext.SetEnabled(false);
    return;
  }
  if (FPageIndex < 0 || FPageIndex >= static_cast<int>(FPages.size())) return;
  const TPAGE_CHILD_FORM_DATA& row = FPages[static_cast<std::size_t>(FPageIndex)];
  bPrevious.SetEnabled(row.PrevButton.Enabled);
  bNext.SetEnabled(row.NextButton.Enabled);
  FocusDefaultButton();
}

void TFrmSetup::PagePaint(const ui::TPicture& picture) {
  FPagePicture = &picture;
  PaintBox.Repaint();
  bNext.Invalidate();
  bPrevious.Invalidate();
  bCancel.Invalidate();
}

void TFrmSetup::PaintBoxPaint(HDC dc) {
  if (FPagePicture == nullptr || FPagePicture->Empty()) return;
  FPagePicture->DrawScaled(dc, 0, 0, Dpi());
}

void TFrmSetup::Label1Click() {
  // An empty "open" would show the current folder, with administrator rights.
  if (!FAuthorWebsite.empty()) OpenWebPage(FAuthorWebsite);
}

void TFrmSetup::Label1MouseEnter() { Label1.SetFontColor(kLinkBrown); }

void TFrmSetup::Label1MouseLeave() { Label1.SetFontColor(kLinkBlue); }
