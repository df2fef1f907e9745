// The wizard frame: which rows Next and Previous visit, the buttons on each row, closing while
// browsing, installing and finished, the strip below the pages, the author link and the keyboard.
// Stand-in pages record their visits where the real ones are not needed.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/SetupError.h"
#include "engine/Sysfunc.h"
#include "wizard/FinishInsForm.h"
#include "wizard/PageClasses.h"
#include "wizard/SetupForm.h"
#include "wizard/StartFolderForm.h"
#include "wizard/ui/Timer.h"

namespace wizard_test {
namespace {

const char* const kClassNames[TFrmSetup::kRowCount] = {
    "TfrmFirst",     "TfrmProtect",         "TfrmSoftDescription", "TfrmStartFolder", "TfrmComponent",
    "TfrmSelectInsFolder", "TfrmAddition", "TfrmReady",          "TfrmStartIns",    "TfrmFinishIns"};
const char* const kPageNames[TFrmSetup::kRowCount] = {page_names::kWelcome,   page_names::kAgreement, page_names::kReadme, page_names::kStartMenu,
                                                      page_names::kComponents, page_names::kInstallFolder, page_names::kTasks,   page_names::kReady,
                                                      page_names::kProgress,   page_names::kFinish};

// A page that records its visits and may act on them.
class TStandInPage : public TfrmBasePage {
 public:
  TStandInPage(int row, std::vector<int>& visits, std::function<void(int)>& onEnter)
      : FRow(row), FVisits(visits), FOnEnter(onEnter) {}
  void EnterPage() override {
    TfrmBasePage::EnterPage();
    FVisits.push_back(FRow);
    if (FOnEnter) FOnEnter(FRow);
  }

 private:
  int FRow;
  std::vector<int>& FVisits;
  std::function<void(int)>& FOnEnter;
};

struct Question {
  std::string text;
  std::string caption;
  UINT type;
};

class WizardFrame : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    MsgCaption = "测试软件";
    SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT type) {
      questions.push_back({text, caption, type});
      if (answers.empty()) return IDNO;
      int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  void TearDown() override {
    UnregisterPageClasses();
    SetMessageBoxHook(nullptr);
    MsgCaption.clear();
    WizardTest::TearDown();
  }

  void UseStandInPages() {
    for (int row = 0; row < TFrmSetup::kRowCount; ++row) {
      RegisterPageClass(kClassNames[row],
                        [this, row] { return std::unique_ptr<TfrmBasePage>(new TStandInPage(row, visits, onEnter)); });
    }
  }
  void List(const std::vector<std::string>& pages) {
    for (const std::string& page : pages) AddSetting(page, "", "", format::info_kind::kPageList);
  }

  std::vector<int> visits;
  std::function<void(int)> onEnter;
  std::vector<Question> questions;
  std::vector<int> answers;
};

struct WalkCase {
  const char* what;
  std::vector<std::string> listed;
  const char* clicks;  // N = Next, P = Previous
  std::vector<int> visits;
  int tag;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.what; }

class PageWalk : public WizardFrame, public testing::WithParamInterface<WalkCase> {};

TEST_P(PageWalk, VisitsTheListedRowsInTableOrder) {
  const WalkCase& c = GetParam();
  UseStandInPages();
  List(c.listed);
  TFrmSetup frame;
  frame.FormShow();
  for (const char* click = c.clicks; *click != '\0'; ++click) {
    if (*click == 'N') frame.bNextClick();
    if (*click == 'P') frame.bPreviousClick();
  }
  EXPECT_EQ(visits, c.visits);
  EXPECT_EQ(frame.Tag, c.tag);
  // Only the current page is shown.
  for (int row = 0; row < TFrmSetup::kRowCount; ++row) {
    EXPECT_EQ(frame.PageOf(row)->Visible(), row == frame.PageIndex()) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PageWalk,
    testing::Values(
        WalkCase{"welcome, progress and finish; Previous is gone on the finish page",
                 {page_names::kWelcome, page_names::kProgress, page_names::kFinish}, "NPN", {0, 8, 9}, TFrmSetup::kFinishedTag},
        WalkCase{"an unlisted welcome page opens the wizard but is never returned to",
                 {page_names::kAgreement, page_names::kReadme, page_names::kReady}, "NPNNN", {0, 1, 1, 2, 7, 7}, TFrmSetup::kBrowsingTag},
        WalkCase{"every page in table order", {page_names::kWelcome, page_names::kAgreement, page_names::kReadme, page_names::kStartMenu, page_names::kComponents,
                  page_names::kInstallFolder, page_names::kTasks, page_names::kReady, page_names::kProgress, page_names::kFinish},
                 "NNPNNNNNNNN", {0, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9}, TFrmSetup::kFinishedTag},
        WalkCase{"without the progress page the ready page leads to the finish page",
                 {page_names::kWelcome, page_names::kReady, page_names::kFinish}, "NN", {0, 7, 9}, TFrmSetup::kFinishedTag},
        WalkCase{"the progress page without a later page runs once and stays",
                 {page_names::kWelcome, page_names::kReady, page_names::kProgress}, "NNNP", {0, 7, 8}, TFrmSetup::kFinishedTag}),
    [](const testing::TestParamInfo<WalkCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(WizardFrame, ProgressRowWithoutALaterRowLeavesOnlyTheFinishButton) {
  UseStandInPages();
  List({page_names::kReady, page_names::kProgress});
  TFrmSetup frame;
  frame.FormShow();
  frame.bNextClick();
  frame.bNextClick();
  EXPECT_EQ(frame.PageIndex(), TFrmSetup::kProgressRow);
  EXPECT_FALSE(frame.bPrevious.Enabled());
  EXPECT_FALSE(frame.bNext.Enabled());
  EXPECT_TRUE(frame.bCancel.Enabled());
  EXPECT_EQ(frame.bCancel.Text(), "完成(&F)");
}

struct ButtonRow {
  int row;
  bool prevEnabled, prevVisible;
  const char* next;
  bool nextEnabled, nextVisible;
  const char* cancel;
  bool cancelEnabled;
};

TEST_F(WizardFrame, ButtonStatesAndCaptionsFollowThePageTable) {
  UseStandInPages();
  TFrmSetup frame;
  EXPECT_EQ(frame.Caption(), "“测试软件”安装向导");
  const ButtonRow rows[] = {
      {0, false, false, "下一步(&N)->", true, true, "取消(&C)", true},
      {1, true, true, "我同意(&T)", true, true, "取消(&C)", true},
      {2, true, true, "下一步(&N)->", true, true, "取消(&C)", true},
      {7, true, true, "安装(&I)", true, true, "取消(&C)", true},
      {8, false, true, "下一步(&N)->", false, true, "取消(&C)", false},
      {9, false, false, "下一步(&N)->", false, false, "完成(&F)", true},
  };
  for (const ButtonRow& r : rows) {
    const TPAGE_CHILD_FORM_DATA& data = frame.Pages()[static_cast<std::size_t>(r.row)];
    EXPECT_EQ(data.PageIndex, r.row);
    EXPECT_EQ(data.PrevButton.Enabled, r.prevEnabled) << r.row;
    EXPECT_EQ(data.PrevButton.Visible, r.prevVisible) << r.row;
    EXPECT_EQ(data.PrevButton.Caption, "<-上一步(&P)") << r.row;
    EXPECT_EQ(data.NextButton.Caption, r.next) << r.row;
    EXPECT_EQ(data.NextButton.Enabled, r.nextEnabled) << r.row;
    EXPECT_EQ(data.NextButton.Visible, r.nextVisible) << r.row;
    EXPECT_EQ(data.CancelButton.Caption, r.cancel) << r.row;
    EXPECT_EQ(data.CancelButton.Enabled, r.cancelEnabled) << r.row;
    EXPECT_TRUE(data.CancelButton.Visible) << r.row;
  }
  // Shown on the buttons when the row becomes current.
  frame.ShowPage(1);
  EXPECT_EQ(frame.bNext.Text(), "我同意(&T)");
  EXPECT_TRUE(frame.bPrevious.Visible());
  frame.ShowPage(9);
  EXPECT_FALSE(frame.bNext.Visible());
  EXPECT_FALSE(frame.bPrevious.Visible());
  EXPECT_EQ(frame.bCancel.Text(), "完成(&F)");
}

TEST_F(WizardFrame, ButtonTextsAndCaptionComeFromTheLanguagePack) {
  UseLanguagePack(
      "[Language]\r\n"
      "English=ENG\r\n"
      "[ENG]\r\n"
      "038=< Back\r\n"
      "039=Next >\r\n"
      "041=I agree\r\n"
      "042=Install\r\n"
      "043=Finish\r\n"
      "059=%s Setup\r\n");
  engine->SelectLanguage("English");
  UseStandInPages();
  TFrmSetup frame;
  EXPECT_EQ(frame.Caption(), "测试软件 Setup");
  EXPECT_EQ(frame.Pages()[0].NextButton.Caption, "Next >");
  EXPECT_EQ(frame.Pages()[1].NextButton.Caption, "I agree");
  EXPECT_EQ(frame.Pages()[2].PrevButton.Caption, "< Back");
  EXPECT_EQ(frame.Pages()[7].NextButton.Caption, "Install");
  EXPECT_EQ(frame.Pages()[9].CancelButton.Caption, "Finish");
  EXPECT_EQ(frame.Pages()[3].CancelButton.Caption, "取消(&C)");  // the pack has no 060
}

TEST_F(WizardFrame, RowsWithoutARegisteredClassHaveNoPageAndAreNeverShown) {
  UseStandInPages();
  UnregisterPageClasses();
  RegisterPageClass("TfrmFirst", [this] { return std::unique_ptr<TfrmBasePage>(new TStandInPage(0, visits, onEnter)); });
  RegisterPageClass("TfrmReady", [this] { return std::unique_ptr<TfrmBasePage>(new TStandInPage(7, visits, onEnter)); });
  List({page_names::kWelcome, page_names::kAgreement, page_names::kReady});
  TFrmSetup frame;
  EXPECT_EQ(frame.PageOf(1), nullptr);
  EXPECT_TRUE(frame.Pages()[1].Listed);
  frame.FormShow();
  frame.bNextClick();
  EXPECT_EQ(visits, (std::vector<int>{0, 7}));
}

// How the user asks to close: the close box, Alt+F4, Esc, the Cancel button.
enum class CloseWay { CloseBox, AltF4, Escape, CancelButton };

void RequestClose(TFrmSetup& frame, CloseWay way) {
  switch (way) {
    case CloseWay::CloseBox:
      PostMessageW(frame.Handle(), WM_CLOSE, 0, 0);
      break;
    case CloseWay::AltF4:
      PostMessageW(frame.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case CloseWay::Escape:
      PostMessageW(GetFocus() != nullptr ? GetFocus() : frame.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
      break;
    case CloseWay::CancelButton:
      PostClick(frame.bCancel);
      break;
  }
}

class Closing : public WizardFrame, public testing::WithParamInterface<CloseWay> {};

TEST_P(Closing, AsksOnOrdinaryPagesAndClosesOnlyOnYes) {
  UseStandInPages();
  List({page_names::kWelcome, page_names::kAgreement});
  TFrmSetup frame;
  answers = {IDNO, IDYES};
  // The question comes up on the welcome page and again after No.
  onEnter = [&](int row) {
    if (row == 0) {
      RequestClose(frame, GetParam());
      PostMessageW(frame.Handle(), WM_NULL, 0, 0);
    }
  };
  ui::TTimer second(frame);
  second.SetInterval(50);
  second.SetOnTimer([&] {
    second.SetEnabled(false);
    RequestClose(frame, GetParam());
  });
  EXPECT_EQ(frame.ShowModal(), ui::mrCancel);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].text, "安装向导没有完成“测试软件”安装，确定要退出该安装向导吗？");
  EXPECT_EQ(questions[0].caption, "测试软件");
  EXPECT_EQ(questions[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  // Enter on the question keeps the wizard.
  EXPECT_EQ(questions[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing,
                         testing::Values(CloseWay::CloseBox, CloseWay::AltF4, CloseWay::Escape, CloseWay::CancelButton));

TEST_F(WizardFrame, NothingClosesTheWizardDuringTheRunNorOnceTheFinishPageShows) {
  UseStandInPages();
  List({page_names::kWelcome, page_names::kProgress, page_names::kFinish});
  TFrmSetup frame;
  std::unique_ptr<ui::TTimer> probe;
  bool shownAfterRun = false;
  int rowAfterRun = -1;
  onEnter = [&](int row) {
    if (row == 0) PostClick(frame.bNext);
    if (row != TFrmSetup::kProgressRow) return;
    // The run pumps messages: every way of closing arrives meanwhile.
    for (CloseWay way : {CloseWay::CloseBox, CloseWay::AltF4, CloseWay::Escape, CloseWay::CancelButton}) {
      RequestClose(frame, way);
    }
    ProcessMessages();
    EXPECT_TRUE(IsWindowVisible(frame.Handle()));
    probe = std::make_unique<ui::TTimer>(frame);
    probe->SetInterval(50);
    probe->SetOnTimer([&] {
      probe->SetEnabled(false);
      shownAfterRun = IsWindowVisible(frame.Handle()) != FALSE;
      rowAfterRun = frame.PageIndex();
      PostClick(frame.bCancel);  // "完成(&F)"
    });
  };
  EXPECT_EQ(frame.ShowModal(), ui::mrCancel);
  EXPECT_TRUE(shownAfterRun);
  EXPECT_EQ(rowAfterRun, TFrmSetup::kFinishRow);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(visits, (std::vector<int>{0, 8, 9}));
}

TEST_F(WizardFrame, QuitSetupClosesWithoutAsking) {
  UseStandInPages();
  TFrmSetup frame;
  onEnter = [&](int) { engine->QuitSetup(); };
  EXPECT_EQ(frame.ShowModal(), ui::mrCancel);
  EXPECT_TRUE(questions.empty());
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // left for the program's end
}

TEST_F(WizardFrame, AnErrorOfTheRunEndsTheWizardWithoutAQuestion) {
  UseStandInPages();
  List({page_names::kWelcome, page_names::kProgress, page_names::kFinish});
  TFrmSetup frame;
  onEnter = [&](int row) {
    if (row == 0) PostClick(frame.bNext);
    if (row == TFrmSetup::kProgressRow) throw SetupError("磁盘已满");
  };
  EXPECT_THROW(frame.ShowModal(), SetupError);
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(IsWindowVisible(frame.Handle()));
  EXPECT_EQ(visits, (std::vector<int>{0, 8}));
}

TEST_F(WizardFrame, TheInstallFolderRuleRefusesChineseInTheChosenFolder) {
  UseStandInPages();
  List({page_names::kInstallFolder, page_names::kReady});
  struct {
    const char* rule;
    const char* folder;
    bool refused;
  } cases[] = {{"是", "C:\\软件", true}, {"是", "C:\\App", false}, {"是", "", false},
               {"否", "C:\\软件", false}, {"是的", "C:\\软件", false}};
  for (const auto& c : cases) {
    engine->FInfo->FInfoList.clear();
    List({page_names::kInstallFolder, page_names::kReady});
    AddSetting(page_names::kInstallFolder, "安装路径不能有中文名称", c.rule, format::info_kind::kPage);
    engine->FParms.InstallDir = c.folder;
    questions.clear();
    TFrmSetup frame;
    frame.FormShow();
    frame.bNextClick();
    ASSERT_EQ(frame.PageIndex(), TFrmSetup::kInstallFolderRow);
    frame.bNextClick();
    EXPECT_EQ(frame.PageIndex(), c.refused ? TFrmSetup::kInstallFolderRow : TFrmSetup::kReadyRow) << c.rule << c.folder;
    ASSERT_EQ(questions.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(questions[0].text, "安装路径中不能带有中文字符！");
    }
  }
}

// The folder typed on the page fails the test "/D=" applies: Next says why and stays; mended,
// it goes on with the canonical folder.
TEST_F(WizardFrame, AnUnusableTypedFolderKeepsTheInstallFolderPage) {
  UseStandInPages();
  List({page_names::kInstallFolder, page_names::kReady});
  engine->FParms.InstallDir = "C:\\Before";
  TFrmSetup frame;
  frame.FormShow();
  frame.bNextClick();
  ASSERT_EQ(frame.PageIndex(), TFrmSetup::kInstallFolderRow);
  const auto anyRoom = [](const std::string&) { return std::int64_t{1} << 50; };
  EXPECT_EQ(engine->OfferInstallFolder("C:\\App\\nul.txt", anyRoom), TInstallWizard::TFolderOffer::Unusable);
  questions.clear();
  frame.bNextClick();
  EXPECT_EQ(frame.PageIndex(), TFrmSetup::kInstallFolderRow);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].text.find("“nul.txt”"), std::string::npos) << questions[0].text;
  EXPECT_EQ(engine->FParms.InstallDir, "C:\\Before");

  EXPECT_EQ(engine->OfferInstallFolder("C:\\App\\..\\Mended.", anyRoom), TInstallWizard::TFolderOffer::Taken);
  frame.bNextClick();
  EXPECT_EQ(frame.PageIndex(), TFrmSetup::kReadyRow);
  EXPECT_EQ(engine->FParms.InstallDir, "C:\\Mended");
}

TEST_F(WizardFrame, TheStripBelowThePagesShowsTheLastPaintedPicture) {
  RegisterPageClasses();
  AddSetting(page_names::kWelcome, "图片", WriteFile("bands.jpg", FixtureBytes("bands.jpg")), format::info_kind::kPage);
  List({page_names::kWelcome, page_names::kFinish});
  TFrmSetup frame;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(TCapture(frame).At(100, 320), face);  // no page painted yet

  frame.ShowPage(TFrmSetup::kWelcomeRow);
  TCapture welcome(*frame.PageOf(TFrmSetup::kWelcomeRow));
  EXPECT_PRED3(Near, welcome.At(5, 5), RGB(255, 0, 0), 16);
  TCapture strip(frame);
  for (int y : {300, 315, 334}) EXPECT_PRED3(Near, strip.At(100, y), RGB(0, 0, 255), 16) << y;

  // The finish page has no picture: it raises nothing, and the strip stays.
  frame.ShowPage(TFrmSetup::kFinishRow);
  TCapture finish(*frame.PageOf(TFrmSetup::kFinishRow));
  EXPECT_EQ(finish.At(5, 5), face);
  EXPECT_PRED3(Near, TCapture(frame).At(100, 320), RGB(0, 0, 255), 16);
}


TEST_F(WizardFrame, AuthorLinkShowsTheNameAndOpensTheSite) {
  UseStandInPages();
  AddSetting("", "作者名称", "示例公司", format::info_kind::kGeneral);
  AddSetting("", "作者网站", "http://www.example.test/", format::info_kind::kGeneral);
  const std::vector<std::string>& opened = RecordProgramStarts();
  TFrmSetup frame;
  ASSERT_TRUE(frame.Label1.Visible());
  EXPECT_EQ(frame.Label1.Caption(), "示例公司");
  EXPECT_EQ(frame.Label1.Hint, "");  // the site is no text code
  EXPECT_EQ(frame.Label1.Left(), 9);
  EXPECT_EQ(frame.Label1.Top(), 308);
  EXPECT_TRUE(frame.Label1.HandCursor);
  EXPECT_EQ(frame.Label1.FontColor(), RGB(0, 0, 255));
  SendMessageW(frame.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(12, 312));
  EXPECT_EQ(frame.Label1.FontColor(), RGB(128, 64, 0));
  SendMessageW(frame.Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(frame.Label1.FontColor(), RGB(0, 0, 255));
  frame.Label1.Click();
  EXPECT_EQ(opened, std::vector<std::string>{"open http://www.example.test/ 3"});  // SW_SHOWMAXIMIZED
}

TEST_F(WizardFrame, AuthorLinkWithoutNameIsHiddenAndWithoutSiteOpensNothing) {
  UseStandInPages();
  const std::vector<std::string>& opened = RecordProgramStarts();
  AddSetting("", "作者网站", "http://www.example.test/", format::info_kind::kGeneral);
  {
    TFrmSetup frame;
    EXPECT_FALSE(frame.Label1.Visible());
  }
  engine->FInfo->FInfoList.clear();
  AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
  AddSetting("", "作者名称", "示例公司", format::info_kind::kGeneral);
  TFrmSetup frame;
  EXPECT_TRUE(frame.Label1.Visible());
  frame.Label1.Click();
  EXPECT_TRUE(opened.empty());
}

TEST_F(WizardFrame, TabReachesOnlyTheCurrentPageAndTheButtons) {
  RegisterPageClasses();
  AddSetting(page_names::kFinish, "启动应用程序", "运行程序,C:\\app.exe", format::info_kind::kPage);
  engine->InitProcessParms();
  List({page_names::kWelcome, page_names::kFinish});
  TFrmSetup frame;
  frame.Show();  // shows the welcome row
  HWND finishPage = frame.PageOf(TFrmSetup::kFinishRow)->Handle();
  const auto tabStops = [&] {
    std::vector<HWND> stops;
    HWND current = frame.bNext.Handle();
    for (int i = 0; i < 12; ++i) {
      current = GetNextDlgTabItem(frame.Handle(), current, FALSE);
      stops.push_back(current);
    }
    return stops;
  };
  for (HWND stop : tabStops()) EXPECT_FALSE(IsChild(finishPage, stop));
  EXPECT_EQ(GetFocus(), frame.bNext.Handle());

  frame.ShowPage(TFrmSetup::kFinishRow);
  EXPECT_EQ(GetFocus(), frame.bCancel.Handle());
  bool reachesOption = false;
  for (HWND stop : tabStops()) reachesOption = reachesOption || IsChild(finishPage, stop);
  EXPECT_TRUE(reachesOption);
  frame.Hide();
}

TEST_F(WizardFrame, EnterOnAFinishOptionPressesFinish) {
  RegisterPageClasses();
  AddSetting(page_names::kFinish, "启动应用程序", "运行程序,C:\\app.exe", format::info_kind::kPage);
  AddSetting(page_names::kFinish, "设置默认主页", "设为主页,http://www.example.test/", format::info_kind::kPage);
  AddSetting(page_names::kFinish, "启动Readme文件", "说明,C:\\readme.txt", format::info_kind::kPage);
  engine->InitProcessParms();
  List({page_names::kWelcome, page_names::kFinish});
  TFrmSetup frame;
  auto* finish = dynamic_cast<TfrmFinishIns*>(frame.PageOf(TFrmSetup::kFinishRow));
  ASSERT_NE(finish, nullptr);
  ASSERT_EQ(finish->Options().size(), 3u);
  ui::TTimer later(frame);
  later.SetInterval(20);
  later.SetOnTimer([&] {
    later.SetEnabled(false);
    frame.ShowPage(TFrmSetup::kFinishRow);
    // The option's check box and the finish button may not share a control id.
    for (const TFINISHED_INS_OPTION& option : finish->Options()) {
      EXPECT_NE(GetDlgCtrlID(option.CheckBox->Handle()), GetDlgCtrlID(frame.bCancel.Handle()));
    }
    ui::TCheckBox& box = *finish->Options()[2].CheckBox;
    box.SetFocus();
    PostMessageW(box.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  });
  ui::TTimer giveUp(frame);  // Enter lost: the wizard would stay open
  giveUp.SetInterval(5000);
  giveUp.SetOnTimer([&] { frame.SetModalResult(ui::mrAbort); });
  EXPECT_EQ(frame.ShowModal(), ui::mrCancel);
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(engine->FParms.OpenReadme);
}

// Tab goes as the eye does: the page's controls top to bottom, then Previous, Next, Cancel,
// and round again.
TEST_F(WizardFrame, TabRunsThroughThePageThenPreviousNextAndCancel) {
  RegisterPageClasses();
  AddSetting(page_names::kStartMenu, "允许用户修改文件夹名称", "是", format::info_kind::kPage);
  AddSetting(page_names::kStartMenu, "显示用户设置选项", "是", format::info_kind::kPage);
  List({page_names::kWelcome, page_names::kStartMenu, page_names::kReady});
  TFrmSetup frame;
  frame.Show();
  frame.bNextClick();
  ASSERT_EQ(frame.PageIndex(), TFrmSetup::kStartFolderRow);
  auto* page = dynamic_cast<TfrmStartFolder*>(frame.PageOf(TFrmSetup::kStartFolderRow));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetFocus(), frame.bNext.Handle());
  const std::vector<HWND> expected = {frame.bCancel.Handle(), page->Edit1.Handle(), page->BitBtn1.Handle(),
                                      page->CheckBox1.Handle(), frame.bPrevious.Handle(), frame.bNext.Handle()};
  std::vector<HWND> stops;
  HWND current = frame.bNext.Handle();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    current = GetNextDlgTabItem(frame.Handle(), current, FALSE);
    stops.push_back(current);
  }
  EXPECT_EQ(stops, expected);
  frame.Hide();
}

}  // namespace
}  // namespace wizard_test
