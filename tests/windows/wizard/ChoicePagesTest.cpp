// The choice pages: start-menu folder, install folder (space test, search), components, tasks and
// the ready summary, in-process with the real pages.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/SysCompile.h"
#include "engine/Sysfunc.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "platform/FormatSize.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "wizard/AdditionForm.h"
#include "wizard/ComponentForm.h"
#include "wizard/PageClasses.h"
#include "wizard/ReadyForm.h"
#include "wizard/SelectInsFolderForm.h"
#include "wizard/SetupForm.h"
#include "wizard/StartFolderForm.h"
#include "wizard/ui/BusyCursor.h"
#include "wizard/ui/Timer.h"

namespace wizard_test {
namespace {

// Runs the wizard's folder, component, task and summary pages as real objects and checks what they
// show against what they store in the shared engine. A test first puts settings and start values
// into the engine, then builds a page on its own with MakePage or inside a TFrmSetup frame,
// changes its controls, and reads back engine->FParms and the captions. Message boxes never open:
// a hook stores their text in `boxes` and returns `answer`. The search tests add a registry key or
// a folder tree and call the page's timer handler directly.
class ChoicePages : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    MsgCaption = "测试软件";
    // The hook reads `answer` at the moment a box would open, so a test can change the reply after
    // set-up.
    SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return answer;
    });
    RegisterPageClasses();
  }
  void TearDown() override {
    UnregisterPageClasses();
    // The hook holds `this`, or locals of a test that replaced it, so it has to be gone before the
    // fixture is destroyed.
    SetMessageBoxHook(nullptr);
    MsgCaption.clear();
    // The result is ignored because not every test creates the key, and a missing one is no
    // failure.
    RegDeleteTreeW(HKEY_CURRENT_USER, wintext::ToWide(TestKey()).c_str());
    WizardTest::TearDown();
  }

  // A key of this test's own under HKEY_CURRENT_USER: the tests of this program share one
  // prefix and run side by side, so one test's clean-up must not take another's key.
  static std::string TestKey() {
    // Valid only while a test is running, since current_test_info() is null otherwise. The suite
    // name is not part of the key, so tests that use it need different test names.
    return std::string("Software\\SetupRuntimeTests\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  std::vector<std::string> boxes;
  int answer = IDOK;
};

// 2^62 still leaves the same distance again below the signed 64-bit limit, so adding component
// sizes of up to 4 GiB each to it does not overflow.
constexpr std::int64_t kHuge = std::int64_t{1} << 62;  // more than any disk holds

// What lDrvSize shows after a text was typed.
enum class DriveLine { Unchanged, FreeOfC, Missing };

TEST_F(ChoicePages, InstallFolderTakesOnlyFoldersWithRoomOnTheirRootAndShowsTheirState) {
  struct Case {
    std::string text;
    std::int64_t needed;
    std::string taken;  // InstallDir afterwards: the canonical folder, or empty when not taken
    DriveLine drive;
    bool unusable = false;  // refused by the test "/D=" applies, said when Next is pressed
  } cases[] = {
      {"C:\\应用", 0, "C:\\应用", DriveLine::FreeOfC},
      {"c:\\app", 0, "C:\\app", DriveLine::FreeOfC},  // a lower-case letter counts as the drive
      {"C:\\应用", kHuge, "", DriveLine::FreeOfC},  // too little room: the space there is shown
      {"Q:\\app", 0, "", DriveLine::Missing},       // no such drive
      {"Cabc", 0, "", DriveLine::Unchanged},       // no folder yet: nothing taken, nothing shown
      {"C:", 0, "", DriveLine::Unchanged},
      {"app\\sub", 0, "", DriveLine::Unchanged},
      {"", 0, "", DriveLine::Unchanged},
      // Taken in the form Windows names it by (text/InstallFolder.h), as "/D=" is.
      {"C:\\media\\..\\A2", 0, "C:\\A2", DriveLine::FreeOfC},
      {"C:\\A3.", 0, "C:\\A3", DriveLine::FreeOfC},
      {"C:\\A4\\\\x", 0, "C:\\A4\\x", DriveLine::FreeOfC},
      {"C:\\A8\\.\\y", 0, "C:\\A8\\y", DriveLine::FreeOfC},
      {"C:\\A1/sub", 0, "C:\\A1\\sub", DriveLine::FreeOfC},
      {"C:\\a<b", 0, "", DriveLine::FreeOfC, true},
      {"C:\\CON\\app", 0, "", DriveLine::FreeOfC, true},
  };
  for (const Case& c : cases) {
    // Every case starts from a folder that no case types. Finding it unchanged afterwards
    // therefore proves that the text was not taken.
    engine->FParms.InstallDir = "D:\\Before";
    engine->FParms.FilesSize = c.needed;
    std::unique_ptr<TfrmSelectInsFolder> page = MakePage<TfrmSelectInsFolder>("TfrmSelectInsFolder");
    boxes.clear();
    // Other programs write to the same disk meanwhile: the page's figure is one of these two.
    const std::string freeBefore = FormatSize(RootFreeSpace("C:\\"));
    // The caption the page was built with is read rather than assumed, so that the Unchanged cases
    // compare with whatever it was on this machine.
    const std::string before = page->lDrvSize.Caption();
    page->Edit1.SetText(c.text);
    const std::string freeAfter = FormatSize(RootFreeSpace("C:\\"));
    EXPECT_EQ(engine->FParms.InstallDir, c.taken.empty() ? "D:\\Before" : c.taken) << c.text;
    // Not taken and unusable are separate results. "Q:\app" leaves D:\Before in place with no
    // problem reported, while "C:\a<b" leaves it in place too but also makes InstallFolderProblem
    // return a text.
    EXPECT_EQ(engine->InstallFolderProblem().empty(), !c.unusable) << c.text;
    EXPECT_TRUE(boxes.empty()) << c.text;
    const std::string shown = page->lDrvSize.Caption();
    switch (c.drive) {
      case DriveLine::FreeOfC:
        EXPECT_TRUE(shown == freeBefore || shown == freeAfter) << c.text << ": " << shown << " against " << freeBefore;
        break;
      case DriveLine::Missing:
        EXPECT_EQ(shown, "不存在或无法访问") << c.text;
        break;
      case DriveLine::Unchanged:
        EXPECT_EQ(shown, before) << c.text;
        break;
    }
  }
}

TEST_F(ChoicePages, TypingAFolderShowsNoBoxOnTheWay) {
  for (const char* typed : {"C:\\WalkApp", "Q:\\Apps"}) {
    engine->FParms.InstallDir = "";
    std::unique_ptr<TfrmSelectInsFolder> page = MakePage<TfrmSelectInsFolder>("TfrmSelectInsFolder");
    const std::string text = typed;
    // Sets every prefix in turn, as typing would: "C", "C:", "C:\", "C:\W" and so on. Each step
    // raises its own change, so a box at any half-typed stage would end up in `boxes`.
    for (std::size_t length = 1; length <= text.size(); ++length) page->Edit1.SetText(text.substr(0, length));
    EXPECT_TRUE(boxes.empty()) << typed;
    // InstallDir starts empty, so for "Q:\Apps" an empty value shows that no prefix was taken.
    // This relies on the machine having no drive Q:.
    EXPECT_EQ(engine->FParms.InstallDir, text[0] == 'C' ? text : "") << typed;
  }
}

TEST_F(ChoicePages, InstallFolderPageBuiltWithTooLittleRoomShowsTheSpaceWithoutABox) {
  engine->FParms.InstallDir = "C:\\App";
  engine->FParms.FilesSize = kHuge;
  std::unique_ptr<TfrmSelectInsFolder> page = MakePage<TfrmSelectInsFolder>("TfrmSelectInsFolder");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(page->Edit1.Text(), "C:\\App");
  // The control's own name as caption would mean that the page had not filled it in. Nothing is
  // typed here, so the figure has to come from building the page.
  EXPECT_NE(page->lDrvSize.Caption(), "lDrvSize");
  EXPECT_TRUE(page->lDrvSize.Visible());
  EXPECT_TRUE(page->lNeedsSize.Visible());
}

// Next on a folder that cannot take the installation: one box, and the page stays; a folder
// that can goes on.
TEST_F(ChoicePages, NextOnAFolderThatCannotTakeTheInstallationSaysSoOnceAndStays) {
  struct Case {
    const char* text;
    std::int64_t needed;
    // True when Next must stay on the page. A missing drive, too little room and the incomplete
    // "C:" all give the same box text.
    bool refused;
  } cases[] = {{"Q:\\Apps", 0, true}, {"C:\\App", kHuge, true}, {"C:", 0, true},
               {"C:\\App", 0, false}, {"", 0, false}};
  for (const Case& c : cases) {
    // The assignment destroys the previous engine, so SetEngine must follow before anything uses
    // the shared one. The frame lives inside the loop body and is gone by then. The settings made
    // in SetUp went with the old engine, which is why the product name is added again.
    engine = std::make_unique<TInstallWizard>();
    SetEngine(engine.get());
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    AddSetting(page_names::kInstallFolder, "允许用户修改安装路径", "是", format::info_kind::kPage);
    AddSetting(page_names::kInstallFolder, "", "", format::info_kind::kPageList);
    AddSetting(page_names::kReady, "", "", format::info_kind::kPageList);
    engine->FParms.InstallDir = "C:\\Before";
    engine->FParms.FilesSize = c.needed;
    TFrmSetup frame;
    frame.FormShow();
    frame.bNextClick();
    ASSERT_EQ(frame.PageIndex(), TFrmSetup::kInstallFolderRow);
    auto* page = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
    ASSERT_NE(page, nullptr);
    const std::string text = c.text;
    for (std::size_t length = 1; length <= text.size(); ++length) page->Edit1.SetText(text.substr(0, length));
    // The loop above does nothing for an empty text, so the box is emptied here. An empty box
    // leaves C:\Before as the folder, and Next goes on with that.
    if (text.empty()) page->Edit1.SetText("");
    // Drops whatever came up before, so that the comparison below counts only the box raised by
    // Next.
    boxes.clear();
    frame.bNextClick();
    EXPECT_EQ(frame.PageIndex(), c.refused ? TFrmSetup::kInstallFolderRow : TFrmSetup::kReadyRow) << c.text;
    EXPECT_EQ(boxes, c.refused ? std::vector<std::string>{"磁盘空间不足！"} : std::vector<std::string>{}) << c.text;
    EXPECT_EQ(engine->FParms.InstallDir, c.refused || text.empty() ? "C:\\Before" : text) << c.text;
  }
}

TEST_F(ChoicePages, InstallFolderEditingFollowsItsSetting) {
  for (const char* allow : {"是", "否"}) {
    // The engine is kept between the passes, so the setting of the first pass must go before the
    // second value is added. This also removes the product name from SetUp, which is put back.
    engine->FInfo->FInfoList.clear();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    AddSetting(page_names::kInstallFolder, "允许用户修改安装路径", allow, format::info_kind::kPage);
    std::unique_ptr<TfrmSelectInsFolder> page = MakePage<TfrmSelectInsFolder>("TfrmSelectInsFolder");
    const bool allowed = std::string(allow) == "是";
    EXPECT_EQ(page->AllowEdit(), allowed);
    EXPECT_EQ(page->Edit1.ReadOnly(), !allowed);
    EXPECT_EQ(page->BitBtn1.Enabled(), allowed);
  }
}

TEST_F(ChoicePages, NeededSizeCountsChosenComponentsAsUnsigned) {
  // Sizes are stored as signed 32-bit values: 0xC0000000 is held as -1073741824 but has to count
  // as 3221225472. With 1610612736 for the second component and the 1000 bytes of files, the sum
  // is 4831839208, which no longer fits in 32 bits either.
  engine->FInfo->FComponentList = {{"大组件", "", "", "", "", "", "", 0, static_cast<std::int32_t>(0xC0000000u)},
                                   {"中组件", "", "", "", "", "", "", 0, static_cast<std::int32_t>(0x60000000u)}};
  engine->FParms.FilesSize = 1000;
  engine->FParms.Components = "大组件,中组件";
  std::unique_ptr<TfrmSelectInsFolder> page = MakePage<TfrmSelectInsFolder>("TfrmSelectInsFolder");
  page->EnterPage();
  EXPECT_EQ(page->NeededSize(), std::int64_t{0xC0000000u} + 0x60000000 + 1000);
  EXPECT_EQ(page->lNeedsSize.Caption(), FormatSize(page->NeededSize()));
}

// The search, run in a wizard whose install-folder row is current.
class FolderSearch : public ChoicePages {
 protected:
  // Must be called before the frame is built. The rule is one comma-separated text: registry key,
  // value name, a flag to tell the user, a flag to end the setup and the message come first, and
  // the file name for the disk search is the seventh field. The two page-list entries give the
  // wizard an install-folder page and a page after it to go on to.
  void UseSearch(const std::string& rule) {
    AddSetting(page_names::kInstallFolder, "自动定位默认安装路径", rule, format::info_kind::kPage);
    AddSetting(page_names::kInstallFolder, "", "", format::info_kind::kPageList);
    AddSetting(page_names::kReady, "", "", format::info_kind::kPageList);
  }
  // A failed ASSERT here leaves only this helper, not the calling test, and it requires a void
  // return type.
  void SetRegistryPath(const std::string& value) {
    UniqueRegKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wintext::ToWide(TestKey() + "\\产品").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    std::wstring data = wintext::ToWide(value);
    // The size is in bytes and includes the terminating null: "C:\Earlier\app.exe" has 18
    // characters, so (18 + 1) * 2 = 38 bytes are written.
    RegSetValueExW(key.Get(), L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  }
};

TEST_F(FolderSearch, RegistryLookupTellsOrEndsWhenNothingIsFound) {
  struct Case {
    bool present;
    const char* notify;
    const char* abort;
    std::size_t boxes;
    bool quits;
  } cases[] = {{true, "1", "1", 0, false},
               {false, "0", "0", 0, false},
               {false, "1", "0", 1, false},
               {false, "0", "1", 1, true},
               {false, "1", "1", 2, true}};
  for (const Case& c : cases) {
    engine = std::make_unique<TInstallWizard>();
    SetEngine(engine.get());
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    // The first case writes the key, and without this the later ones would still find its value.
    RegDeleteTreeW(HKEY_CURRENT_USER, wintext::ToWide(TestKey()).c_str());
    if (c.present) SetRegistryPath("C:\\Earlier\\app.exe");
    UseSearch("HKEY_CURRENT_USER\\" + TestKey() + "\\产品,Path," + c.notify + "," + c.abort +
              ",找不到旧版本,0,,0");
    boxes.clear();
    TFrmSetup frame;
    frame.FormShow();
    frame.bNextClick();
    ASSERT_EQ(frame.PageIndex(), TFrmSetup::kInstallFolderRow);
    auto* page = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
    EXPECT_FALSE(frame.bNext.Enabled());  // held until the search has run
    // Called directly, so the search runs here and has finished when the call returns; no message
    // loop is needed.
    page->Timer1Timer();
    EXPECT_EQ(boxes.size(), c.boxes);
    for (const std::string& box : boxes) EXPECT_EQ(box, "找不到旧版本");
    EXPECT_EQ(engine->QuitRequested(), c.quits);
    EXPECT_TRUE(frame.bNext.Enabled());
    EXPECT_FALSE(engine->FOnSearchProgress);
    MSG quit;
    // The filter looks at WM_QUIT alone, and PM_REMOVE takes it out of the thread's queue. Left
    // there, it would end the message loop of a later test.
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quits);
  }
}

TEST_F(FolderSearch, DiskSearchPutsTheFirstHitIntoTheFolderAndShowsThePaths) {
  const std::string tree = folder + "tree";
  ASSERT_TRUE(ForceDirectories(tree + "\\a\\旧版本"));
  ASSERT_TRUE(ForceDirectories(tree + "\\b"));
  WriteFile("tree\\a\\旧版本\\marker.exe", "x");
  ExeDir = tree + "\\";
  UseSearch(",,0,0,,1,marker.exe,1");
  TFrmSetup frame;
  auto* page = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
  // The notice is visible as soon as the page exists and is hidden once the search has ended.
  EXPECT_TRUE(page->Panel1.Visible());
  frame.FormShow();
  frame.bNextClick();
  // Entering the page locks both buttons until the search has run, so the user cannot leave while
  // the folder is still to be filled in.
  EXPECT_FALSE(frame.bNext.Enabled());
  EXPECT_FALSE(frame.bPrevious.Enabled());
  page->Timer1Timer();  // at once instead of after 100 ms
  // The hit is the file marker.exe, but the folder that holds it is what goes into the box, and
  // from there into InstallDir.
  EXPECT_EQ(page->Edit1.Text(), tree + "\\a\\旧版本");
  EXPECT_EQ(engine->FParms.InstallDir, tree + "\\a\\旧版本");
  EXPECT_TRUE(page->Label4.Visible());  // the searched paths show under the notice
  EXPECT_FALSE(page->Panel1.Visible());
  EXPECT_FALSE(ui::CursorBusy());
  EXPECT_FALSE(engine->FOnSearchProgress);
  EXPECT_TRUE(frame.bNext.Enabled());
  EXPECT_TRUE(frame.bPrevious.Enabled());
}

TEST_F(FolderSearch, ASearchRunsOnlyWhileItsPageIsCurrent) {
  UseSearch(",,0,0,,1,marker.exe,1");
  ExeDir = folder;
  TFrmSetup frame;
  auto* page = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
  frame.FormShow();
  frame.bNextClick();
  ASSERT_TRUE(page->Timer1.Enabled());
  frame.ShowPage(TFrmSetup::kReadyRow);  // another page became current before the timer fired
  page->Edit1.SetText("C:\\Kept");
  // On a page that is no longer current, the handler only switches the timer off. A late tick
  // therefore cannot replace a folder the user has typed.
  page->Timer1Timer();
  EXPECT_EQ(page->Edit1.Text(), "C:\\Kept");
  EXPECT_FALSE(page->Timer1.Enabled());
}

TEST_F(FolderSearch, LeavingTheWizardStopsTheDiskSearch) {
  // A tree that the search walks first (the setup folder), without the file it looks for: were
  // the close not to stop it, it would go on to walk the whole of drive C:.
  const std::string tree = folder + "tree";
  for (const char* sub : {"\\a\\1", "\\a\\2", "\\b\\1", "\\c"}) ASSERT_TRUE(ForceDirectories(tree + sub));
  ExeDir = tree + "\\";
  UseSearch(",,0,0,,1,no-such-marker.exe,1");
  answer = IDYES;
  bool busyWhenAsked = false;
  // Replaces the fixture's hook to record the cursor state as well. A busy cursor at the time of
  // the question proves that the close was handled inside the search and not after it.
  SetMessageBoxHook([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    busyWhenAsked = ui::CursorBusy();
    return answer;
  });
  TFrmSetup frame;
  auto* page = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
  page->Edit1.SetText("C:\\Before");
  ui::TTimer start(frame);
  start.SetInterval(10);
  start.SetOnTimer([&] {
    // Has to be stopped first: the search handles messages while it runs, so a timer still ticking
    // could enter this handler again from within itself.
    start.SetEnabled(false);
    frame.bNextClick();  // to the install-folder page
    // The close waits in the queue and is handled at the search's first report: while the
    // disks are searched. Yes ends the search there.
    PostMessageW(frame.Handle(), WM_CLOSE, 0, 0);
    page->Timer1Timer();
  });
  EXPECT_EQ(frame.ShowModal(), ui::mrCancel);
  // A single question: once the user has agreed, ending the modal loop does not ask a second time.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(busyWhenAsked);
  EXPECT_FALSE(ui::CursorBusy());
  EXPECT_EQ(page->Edit1.Text(), "C:\\Before");  // the stopped search put nothing in
  EXPECT_FALSE(engine->FOnSearchProgress);
}

TEST_F(ChoicePages, StartMenuPageFollowsItsSettings) {
  struct Case {
    const char* allow;
    const char* show;
  } cases[] = {{"是", "是"}, {"是", "否"}, {"否", "是"}, {"", ""}};
  for (const Case& c : cases) {
    engine->FInfo->FInfoList.clear();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    AddSetting(page_names::kStartMenu, "允许用户修改文件夹名称", c.allow, format::info_kind::kPage);
    AddSetting(page_names::kStartMenu, "显示用户设置选项", c.show, format::info_kind::kPage);
    engine->FParms.StartMenuFolder = "测试软件";
    engine->FParms.StartMenuIcons = true;
    std::unique_ptr<TfrmStartFolder> page = MakePage<TfrmStartFolder>("TfrmStartFolder");
    const bool allow = std::string(c.allow) == "是";
    const bool show = std::string(c.show) == "是";
    EXPECT_EQ(page->Edit1.Text(), "测试软件");
    EXPECT_EQ(page->Edit1.ReadOnly(), !allow) << c.allow;
    EXPECT_EQ(page->BitBtn1.Enabled(), allow) << c.allow;
    EXPECT_EQ(page->CheckBox1.Visible(), show) << c.show;
    EXPECT_EQ(page->Label3.Visible(), show) << c.show;
    EXPECT_TRUE(page->CheckBox1.Checked());
    EXPECT_EQ(page->CheckBox1.Width(), 14);
  }
}

TEST_F(ChoicePages, StartMenuPageStoresNameAndChoice) {
  engine->FParms.StartMenuFolder = "旧名称";
  engine->FParms.StartMenuIcons = true;
  std::unique_ptr<TfrmStartFolder> page = MakePage<TfrmStartFolder>("TfrmStartFolder");
  page->Edit1.SetText("新 名称");
  EXPECT_EQ(engine->FParms.StartMenuFolder, "新 名称");
  page->Edit1.SetText("");  // any text, even none
  EXPECT_EQ(engine->FParms.StartMenuFolder, "");
  // A click on the label turns the box over as a click on the box does: from ticked to clear here,
  // and back to ticked with BM_CLICK below. SendMessageW returns only after the click is handled,
  // so the engine can be checked at once.
  page->Label3.Click();
  EXPECT_FALSE(page->CheckBox1.Checked());
  EXPECT_FALSE(engine->FParms.StartMenuIcons);
  SendMessageW(page->CheckBox1.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(engine->FParms.StartMenuIcons);
}

TEST_F(ChoicePages, ComponentsPageListsTheMainProgramAndEveryComponent) {
  engine->FInfo->FComponentList = {
      {"数据库 组件", "", "", "", "", "", "", 0, static_cast<std::int32_t>(0xC0000000u)},  // 3 GiB
      {"报表,打印", "", "", "", "", "", "", 0, static_cast<std::int32_t>(0x60000000u)},    // 1.5 GiB
      {"\"帮助\"", "", "", "", "", "", "", 0, 1024},
  };
  std::unique_ptr<TfrmComponent> page = MakePage<TfrmComponent>("TfrmComponent");
  ui::TListView& list = page->lv_Component;
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Caption(0), "主程序");
  for (int line = 0; line < 4; ++line) EXPECT_TRUE(list.Checked(line)) << line;
  // The names are joined by commas. A name with a space or a comma is put in quotes, and a quote
  // inside a name is doubled, so "帮助" with its own quotes becomes """帮助""". The main program is
  // shown in the list but not stored here.
  EXPECT_EQ(engine->FParms.Components, "\"数据库 组件\",\"报表,打印\",\"\"\"帮助\"\"\"");
  const std::int64_t all = std::int64_t{0xC0000000u} + 0x60000000 + 1024;
  EXPECT_EQ(page->lbSize.Caption(), FormatSize(all));
  EXPECT_EQ(engine->GetComponentsSize(), all);

  list.SetChecked(2, false);
  EXPECT_EQ(engine->FParms.Components, "\"数据库 组件\",\"\"\"帮助\"\"\"");
  EXPECT_EQ(page->lbSize.Caption(), FormatSize(std::int64_t{0xC0000000u} + 1024));
  EXPECT_EQ(engine->GetComponentsSize(), std::int64_t{0xC0000000u} + 1024);

  list.SetChecked(0, false);  // the main program cannot be left out
  EXPECT_TRUE(list.Checked(0));
  EXPECT_EQ(engine->FParms.Components, "\"数据库 组件\",\"\"\"帮助\"\"\"");
}

TEST_F(ChoicePages, ComponentsPageWithoutComponentsShowsTheMainProgramOnly) {
  std::unique_ptr<TfrmComponent> page = MakePage<TfrmComponent>("TfrmComponent");
  EXPECT_EQ(page->lv_Component.Count(), 1);
  EXPECT_EQ(engine->FParms.Components, "");
  // The main program's line adds nothing to this figure, which covers the optional components
  // alone.
  EXPECT_EQ(page->lbSize.Caption(), FormatSize(0));
}

TEST_F(ChoicePages, TasksPageOffersOnlyWhatThePackageOffers) {
  // The two low bits of `offered` stand for the two icons: 0 offers none, 1 the desktop, 2 the
  // quick-launch bar, 3 both.
  for (int offered = 0; offered < 4; ++offered) {
    engine->FParms.DesktopIcon = (offered & 1) != 0;
    engine->FParms.QuickLaunchIcon = (offered & 2) != 0;
    std::unique_ptr<TfrmAddition> page = MakePage<TfrmAddition>("TfrmAddition");
    EXPECT_EQ(page->CheckBox1.Visible(), (offered & 1) != 0);
    EXPECT_EQ(page->Label3.Visible(), (offered & 1) != 0);
    EXPECT_EQ(page->CheckBox2.Visible(), (offered & 2) != 0);
    EXPECT_EQ(page->Label4.Visible(), (offered & 2) != 0);
    EXPECT_EQ(page->CheckBox1.Checked(), (offered & 1) != 0);
    EXPECT_EQ(page->CheckBox2.Checked(), (offered & 2) != 0);
    EXPECT_TRUE(page->Label2.Visible());
    EXPECT_EQ(page->Label1.Caption(), "选择您想要安装程序在安装“测试软件”的时候执行的附加任务，点击“下一步”按钮继续后面的操作。");
  }
  // These flags have two roles: while the page is built they say what the package offers, and
  // afterwards they hold the user's choice. Both must therefore be true before the page is made,
  // or its labels would be hidden.
  engine->FParms.DesktopIcon = true;
  engine->FParms.QuickLaunchIcon = true;
  std::unique_ptr<TfrmAddition> page = MakePage<TfrmAddition>("TfrmAddition");
  page->Label3.Click();
  EXPECT_FALSE(engine->FParms.DesktopIcon);
  page->Label4.Click();
  EXPECT_FALSE(engine->FParms.QuickLaunchIcon);
  page->Label4.Click();
  EXPECT_TRUE(engine->FParms.QuickLaunchIcon);
}

struct ReadyCase {
  const char* what;
  const char* pack;  // the [ENG] section's lines, or null for no language pack
  bool desktop, startMenu, quickLaunch;
  // The complete content of the memo, in order. It begins with an empty line, and one more empty
  // line stands before each shortcut.
  std::vector<std::string> lines;
};

TEST_F(ChoicePages, ReadyPageSummarisesTheChoices) {
  // In a pack text the first %s becomes the product name and the second the folder. In "%s %d %s
  // %s!" the %d stays as it is and the third %s becomes nothing, which gives "测试软件 %d C:\测试 !". A
  // lone "%" is shown unchanged.
  const ReadyCase cases[] = {
      {"built-in, everything", nullptr, true, true, true,
       {"", "  “测试软件”安装到“C:\\测试”文件夹中。", "", "  创建快捷方式到桌面", "",
        "  创建快捷方式到开始菜单的“测试 菜单”文件夹中", "", "  创建快捷方式到快速启动栏中"}},
      {"built-in, no shortcuts", nullptr, false, false, false, {"", "  “测试软件”安装到“C:\\测试”文件夹中。"}},
      {"pack texts", "063=Install %s into %s\r\n064=Desktop icon\r\n065=Menu folder %s\r\n", true, true, false,
       {"", "Install 测试软件 into C:\\测试", "", "Desktop icon", "", "Menu folder 测试 菜单"}},
      {"pack texts with wrong placeholders", "063=%s %d %s %s!\r\n065=%\r\n", false, true, false,
       {"", "测试软件 %d C:\\测试 !", "", "%"}},
  };
  for (const ReadyCase& c : cases) {
    engine = std::make_unique<TInstallWizard>();
    SetEngine(engine.get());
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    if (c.pack != nullptr) {
      // The pack has to be in place before a language is selected, and both before the page is
      // made. "English" leads to the section [ENG] through the [Language] list.
      UseLanguagePack(std::string("[Language]\r\nEnglish=ENG\r\n[ENG]\r\n") + c.pack);
      engine->SelectLanguage("English");
    }
    engine->FParms.InstallDir = "C:\\测试";
    engine->FParms.StartMenuFolder = "测试 菜单";
    engine->FParms.DesktopIcon = c.desktop;
    engine->FParms.StartMenuIcons = c.startMenu;
    engine->FParms.QuickLaunchIcon = c.quickLaunch;
    std::unique_ptr<TfrmReady> page = MakePage<TfrmReady>("TfrmReady");
    // Outside a frame nothing enters the page, so the test does it, and the summary is there to
    // read afterwards.
    page->EnterPage();
    EXPECT_EQ(page->Memo1.Lines(), c.lines) << c.what;
  }
}

TEST_F(ChoicePages, ReadyPageFollowsAChangedStartMenuFolder) {
  AddSetting(page_names::kStartMenu, "", "", format::info_kind::kPageList);
  AddSetting(page_names::kReady, "", "", format::info_kind::kPageList);
  AddSetting(page_names::kStartMenu, "允许用户修改文件夹名称", "是", format::info_kind::kPage);
  engine->FParms.StartMenuFolder = "第一";
  engine->FParms.StartMenuIcons = true;
  TFrmSetup frame;
  frame.FormShow();
  frame.bNextClick();
  frame.bNextClick();
  auto* ready = dynamic_cast<TfrmReady*>(frame.PageOf(TFrmSetup::kReadyRow));
  EXPECT_EQ(ready->Memo1.Lines().back(), "  创建快捷方式到开始菜单的“第一”文件夹中");
  frame.bPreviousClick();
  dynamic_cast<TfrmStartFolder*>(frame.PageOf(TFrmSetup::kStartFolderRow))->Edit1.SetText("第二");
  // The same page object is entered a second time and must build its summary from the engine's
  // present values instead of keeping the first text.
  frame.bNextClick();
  EXPECT_EQ(ready->Memo1.Lines().back(), "  创建快捷方式到开始菜单的“第二”文件夹中");
}

TEST_F(ChoicePages, AltBPressesOnlyTheCurrentPagesBrowse) {
  AddSetting(page_names::kStartMenu, "", "", format::info_kind::kPageList);
  AddSetting(page_names::kInstallFolder, "", "", format::info_kind::kPageList);
  AddSetting(page_names::kStartMenu, "允许用户修改文件夹名称", "是", format::info_kind::kPage);
  AddSetting(page_names::kInstallFolder, "允许用户修改安装路径", "是", format::info_kind::kPage);
  engine->FParms.InstallDir = "C:\\App";
  TFrmSetup frame;
  auto* startFolder = dynamic_cast<TfrmStartFolder*>(frame.PageOf(TFrmSetup::kStartFolderRow));
  auto* installFolder = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
  std::vector<std::string> pressed;
  // Replacing both handlers keeps the browse dialogs from opening and records which button was
  // pressed.
  startFolder->BitBtn1.OnClick = [&] { pressed.push_back("start menu"); };
  installFolder->BitBtn1.OnClick = [&] { pressed.push_back("install folder"); };
  ui::TTimer keys(frame);
  keys.SetInterval(20);
  int step = 0;
  // ShowModal does not return until the wizard closes, so the steps run from a timer inside its
  // loop, one for each tick.
  keys.SetOnTimer([&] {
    switch (step++) {
      case 0:
        frame.bNextClick();  // start-menu page
        break;
      case 1:
        frame.bNextClick();  // install-folder page
        break;
      // The key is posted, not sent, because a sent message would go past the modal loop and its
      // key handling. Bit 29 of the last argument says that Alt is held down.
      case 2:
        // Alt+B. Other tests' windows on the same screen can take the activation, and with it
        // the focus, from this one: the key then goes to the wizard itself.
        PostMessageW(GetFocus() != nullptr ? GetFocus() : frame.Handle(), WM_SYSCHAR, L'b', 1 << 29);
        break;
      // Reached one tick after the key. Posted messages are taken from the queue before timer
      // messages, so the key has been handled before the wizard is told to close.
      default:
        keys.SetEnabled(false);
        frame.SetModalResult(ui::mrAbort);
    }
  });
  answer = IDYES;  // the closing question at the end
  EXPECT_EQ(frame.ShowModal(), ui::mrAbort);
  EXPECT_EQ(pressed, std::vector<std::string>{"install folder"});
}

// The browse dialog of both folder pages belongs to the wizard while it is shown: it stays above
// the wizard, which it disables, and has no taskbar button of its own.
TEST_F(ChoicePages, TheBrowseDialogBelongsToTheWizard) {
  // Declared first so that COM stays available until the frame and its pages have been destroyed.
  ComApartment com;
  AddSetting(page_names::kStartMenu, "允许用户修改文件夹名称", "是", format::info_kind::kPage);
  AddSetting(page_names::kInstallFolder, "允许用户修改安装路径", "是", format::info_kind::kPage);
  engine->FParms.InstallDir = "C:\\App";
  TFrmSetup frame;
  frame.Show();
  auto* startFolder = dynamic_cast<TfrmStartFolder*>(frame.PageOf(TFrmSetup::kStartFolderRow));
  auto* installFolder = dynamic_cast<TfrmSelectInsFolder*>(frame.PageOf(TFrmSetup::kInstallFolderRow));
  for (ui::TButton* browse : {&startFolder->BitBtn1, &installFolder->BitBtn1}) {
    // Both values start out as failures, so the checks below cannot pass unless the dialog was
    // really looked at.
    HWND owner = nullptr;
    bool taskbarButton = true;
    ui::TTimer look(frame);
    look.SetInterval(20);
    look.SetOnTimer([&] {
      HWND dialog = FindWindowW(L"SetupRuntimeWindow", wintext::ToWide("浏览文件夹").c_str());
      // The dialog may not exist or be visible yet; the timer then simply looks again 20 ms later.
      if (dialog == nullptr || !IsWindowVisible(dialog)) return;
      look.SetEnabled(false);
      owner = GetWindow(dialog, GW_OWNER);
      taskbarButton = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
      PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    // Returns only when the dialog has closed. The timer above examines it from within the
    // dialog's own message loop and then posts the WM_CLOSE that ends this call.
    browse->Click();
    EXPECT_EQ(owner, frame.Handle());
    EXPECT_FALSE(taskbarButton);
  }
  frame.Hide();
}

}  // namespace
}  // namespace wizard_test
