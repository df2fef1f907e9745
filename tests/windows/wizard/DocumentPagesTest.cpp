// The agreement and readme pages: their labels, the file each shows (as text in the rich edit,
// as Wine here has no HTML engine, and in the browser control up to its navigation), loading once
// while the wizard is built, and PgDn through the wizard's loop.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/Sysfunc.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "wizard/InsProtectForm.h"
#include "wizard/PageClasses.h"
#include "wizard/SetupForm.h"
#include "wizard/SoftDescriptionForm.h"
#include "wizard/ui/Timer.h"

namespace wizard_test {
namespace {

// Replaces the pane's own check for a browser. DocumentPages::SetUp installs this one, so even the
// .htm cases must come out as text in the rich edit; BrowserPane swaps in the other to get the
// control.
bool NoBrowser() { return false; }
bool ForceBrowser() { return true; }

// The rich edit's text with every line end as "\n" and none at the end.
std::wstring ShownText(const TDocumentPane& pane) {
  // A pane that chose the browser gives a marker text that equals none of the expected texts, so
  // the comparison fails with a readable message instead of a null pointer being followed.
  if (pane.RichEdit() == nullptr) return L"<no rich edit>";
  std::wstring text;
  const std::wstring raw = pane.RichEdit()->PlainText();
  // Both "\r\n" and a lone "\r" count as one line end: "a\r\nb\rc" becomes "a\nb\nc". Line ends at
  // the close are dropped afterwards, so a last \par in an RTF file does not have to appear in the
  // expected text.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == L'\r') {
      text += L'\n';
      if (i + 1 < raw.size() && raw[i + 1] == L'\n') ++i;
    } else {
      text += raw[i];
    }
  }
  while (!text.empty() && text.back() == L'\n') text.pop_back();
  return text;
}

// Cuts each wchar_t down to one char, so only ASCII survives. That is enough for its use here,
// printing an address when a check fails.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Carries the wanted class name in and the window found out, as EnumChildWindows hands its
// callback just one LPARAM.
struct TClassSearch {
  const wchar_t* name;
  HWND found;
};

// TRUE asks for the next window and FALSE ends the walk, so the first match wins. The comparison
// is case-sensitive.
BOOL CALLBACK MatchClass(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TClassSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, search->name) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

// EnumChildWindows goes through descendants at every depth, so a window nested inside the pane's
// own is found too. The walk is over when the call returns, which is why the search can live on
// the stack. Null means no such window.
HWND FindChildOfClass(HWND parent, const wchar_t* className) {
  TClassSearch search{className, nullptr};
  EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Sets up what the pages read while they are built: settings, the registered page classes, the
// browser check and the message box hook. These outlive a single test, so TearDown undoes them
// before the base fixture goes. Tests add their own settings first and make the page or the frame
// after.
class DocumentPages : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    MsgCaption = "测试软件";
    RegisterPageClasses();
    // A plain page on the ready row, so that Next has somewhere to go after the agreement.
    RegisterPageClass("TfrmReady", [] { return std::make_unique<TfrmBasePage>(); });
    // Has to be in place before a page is made, because the choice between rich edit and browser
    // is already visible when MakePage returns.
    TDocumentPane::SetBrowserCheckForTests(NoBrowser);
    // Answers Yes to every question, so that a modal run never waits for a person, and keeps the
    // texts so that a test can count how often the wizard asked.
    SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
      questions.push_back(text);
      return IDYES;
    });
  }
  void TearDown() override {
    // The hook's lambda holds a pointer to this fixture, which is destroyed after the test; left
    // installed, it would be called on a dead object.
    SetMessageBoxHook(nullptr);
    TDocumentPane::SetBrowserCheckForTests(nullptr);
    UnregisterPageClasses();
    MsgCaption.clear();
    WizardTest::TearDown();
  }
  // Adds one page list entry per name, in the order given. A page without an entry is still built
  // by the frame but has Listed false, as the readme shows in the loading test.
  void List(const std::vector<std::string>& pages) {
    for (const std::string& page : pages) AddSetting(page, "", "", format::info_kind::kPageList);
  }

  // As a fixture member it lives from before SetUp until after TearDown, so it outlasts the pages
  // and frames, which are locals of the tests.
  OleApartment ole;
  std::vector<std::string> questions;
};

// The name supplies the extension, the bytes are written to disk as they are, and shown is what
// ShownText must return, with "\n" as line end.
struct FileCase {
  const char* name;
  std::string bytes;
  std::wstring shown;
};

// Found by GoogleTest through the type's namespace; without it a failing case would be printed as
// a dump of the object's bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class AgreementFile : public DocumentPages, public testing::WithParamInterface<FileCase> {};

TEST_P(AgreementFile, ShowsTheFilesTextInTheRichEdit) {
  const FileCase& c = GetParam();
  // The setting goes in first, since the page takes its file while it is being made.
  AddSetting(page_names::kAgreement, "协议文件", WriteFile(c.name, c.bytes), format::info_kind::kPage);
  std::unique_ptr<TfrmProtect> page = MakePage<TfrmProtect>("TfrmProtect");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->WebBrowser1.WebBrowser(), nullptr);
  ASSERT_NE(page->WebBrowser1.RichEdit(), nullptr);
  EXPECT_EQ(ShownText(page->WebBrowser1), c.shown);
  // The rich edit fills the panel.
  RECT panel{}, edit{};
  // A client rectangle starts at 0,0, so right and bottom are its size. The edit's window
  // rectangle is in screen coordinates, so there the size is the difference of the edges.
  GetClientRect(page->Panel10.Handle(), &panel);
  GetWindowRect(page->WebBrowser1.RichEdit()->Handle(), &edit);
  EXPECT_EQ(edit.right - edit.left, panel.right);
  EXPECT_EQ(edit.bottom - edit.top, panel.bottom);
}

// Markup inside a .txt file must stay literal, while .htm loses its title and script and has its
// entities resolved: &#20013; is U+4E2D, the first character of the expected word, and &nbsp;
// stays U+00A0. The UTF-16 case passes its length of 8 because the last byte is a zero, at which a
// string built from the bare literal would stop. Cases are named by index, as GoogleTest allows no
// dots in test names.
INSTANTIATE_TEST_SUITE_P(
    Files, AgreementFile,
    testing::Values(
        FileCase{"gbk.txt", "第一条 中文协议\r\n{\\rtf1 not rtf} <b>&amp;</b>", L"第一条 中文协议\n{\\rtf1 not rtf} <b>&amp;</b>"},
        FileCase{"utf8.txt", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87 UTF-8", L"中文 UTF-8"},
        FileCase{"utf16.TXT", std::string("\xFF\xFE\x2D\x4E\x87\x65\n\0", 8), L"中文"},
        FileCase{"rtf.rtf",
                 "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                 "\\f0 RTF \\'d6\\'d0\\'ce\\'c4\\par\\b bold\\b0\\par}",
                 L"RTF 中文\nbold"},
        FileCase{"page.htm",
                 "<html><head><title>标题</title><script>var a = '<p>';</script></head>"
                 "<body><h1>许可协议</h1><p>第一条&nbsp;中文</p>第二条 &#20013;&lt;文&gt;</body></html>",
                 L"许可协议\n第一条\u00A0中文\n第二条 中<文>"},
        FileCase{"utf8.html", "<meta charset=\"utf-8\"><p>\xE4\xB8\xAD\xE6\x96\x87</p>", L"中文"},
        FileCase{"other.doc", "中文 as text", L"中文 as text"},
        FileCase{"empty.txt", "", L""}),
    [](const testing::TestParamInfo<FileCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(DocumentPages, AnEmptyOrMissingFileLeavesTheAreaBlank) {
  // Three ways of having no document: no path at all, a path to nothing, and the path of a folder.
  for (const std::string& file : {std::string(), folder + "missing.txt", folder}) {
    // Each pass starts from an empty list; otherwise the previous pass's entry for the same page
    // and key would still be there beside the new one.
    engine->FInfo->FInfoList.clear();
    AddSetting(page_names::kAgreement, "协议文件", file, format::info_kind::kPage);
    std::unique_ptr<TfrmProtect> page = MakePage<TfrmProtect>("TfrmProtect");
    ASSERT_NE(page, nullptr) << file;
    EXPECT_EQ(page->WebBrowser1.WebBrowser(), nullptr) << file;
    // An empty text also proves that the rich edit exists, since ShownText returns its marker when
    // there is none.
    EXPECT_EQ(ShownText(page->WebBrowser1), L"") << file;
  }
}

TEST_F(DocumentPages, LabelsHaveTheirTextsWithAndWithoutALanguagePack) {
  {
    // The block frees these pages before the language changes, so the second half looks only at
    // pages built under the pack.
    std::unique_ptr<TfrmProtect> agreement = MakePage<TfrmProtect>("TfrmProtect");
    EXPECT_EQ(agreement->Label7.Caption(), "软件许可协议书");
    EXPECT_EQ(agreement->Lb_Pro_Head.Caption(), "请在继续安装之前，详细阅读下面协议");
    EXPECT_EQ(agreement->Label6.Caption(), "请仔细阅读该协议  按[PgDn]向上卷动页面");
    EXPECT_EQ(agreement->Label5.Caption(),
              "如果您已仔细阅读，并同意该协议，单击[我同意(&T)]按钮继续安装，如果您选定取消， 安装程序将会关闭。"
              "必须要同意该协议才能安装");
    EXPECT_EQ(agreement->Panel10.Width(), 490);
    EXPECT_EQ(agreement->Panel10.Height(), 191);
    std::unique_ptr<TfrmSoftDescription> readme = MakePage<TfrmSoftDescription>("TfrmSoftDescription");
    EXPECT_EQ(readme->Label8.Caption(), "软件自述说明");
    EXPECT_EQ(readme->Label15.Caption(), "该信息是对软件使用的说明，请详细阅读。");
    EXPECT_EQ(readme->Label16.Caption(), "请仔细阅读该说明  按[PgDn]向上卷动页面");
    EXPECT_EQ(readme->Label17.Caption(),
              "如果你已仔细阅读，单击[下一步(&N)>]按钮继续安装，如果你选定取消, 安装程序将会关闭。");
    EXPECT_EQ(readme->Panel9.Width(), 492);
    EXPECT_EQ(readme->Panel9.Height(), 174);
  }
  // Texts 004 to 007 belong to the agreement's four labels and 011 to 014 to the readme's. 005 and
  // 012 hold a %s that takes the product name from SetUp; 007 is empty on purpose and must hide
  // its label rather than leave the built-in Chinese text.
  UseLanguagePack(
      "[Language]\r\nEnglish=ENG\r\n[ENG]\r\n"
      "004=Licence\r\n005=Read %s's licence\r\n006=Read it\r\n007=\r\n"
      "011=Readme\r\n012=About %s\r\n013=Read it too\r\n014=Click Next\r\n");
  // Selected before the pages are made, because they are checked straight after construction with
  // no refresh in between.
  engine->SelectLanguage("English");
  std::unique_ptr<TfrmProtect> agreement = MakePage<TfrmProtect>("TfrmProtect");
  EXPECT_EQ(agreement->Label7.Caption(), "Licence");
  EXPECT_EQ(agreement->Lb_Pro_Head.Caption(), "Read 测试软件's licence");
  EXPECT_EQ(agreement->Label6.Caption(), "Read it");
  EXPECT_FALSE(agreement->Label5.Visible());  // the pack's text is empty
  std::unique_ptr<TfrmSoftDescription> readme = MakePage<TfrmSoftDescription>("TfrmSoftDescription");
  EXPECT_EQ(readme->Label8.Caption(), "Readme");
  EXPECT_EQ(readme->Label15.Caption(), "About 测试软件");
  EXPECT_EQ(readme->Label16.Caption(), "Read it too");
  EXPECT_EQ(readme->Label17.Caption(), "Click Next");
}

TEST_F(DocumentPages, EachPageTakesThePictureOfItsOwnSection) {
  // Both entries use the same key, so only the section name tells them apart. A page that looked
  // up the key alone would show the other's picture.
  AddSetting(page_names::kAgreement, "图片", WriteFile("a.jpg", FixtureBytes("bands.jpg")), format::info_kind::kPage);
  AddSetting(page_names::kReadme, "图片", WriteFile("b.jpg", FixtureBytes("two-colours.jpg")), format::info_kind::kPage);
  std::unique_ptr<TfrmProtect> agreement = MakePage<TfrmProtect>("TfrmProtect");
  std::unique_ptr<TfrmSoftDescription> readme = MakePage<TfrmSoftDescription>("TfrmSoftDescription");
  EXPECT_EQ(agreement->BgFile(), folder + "a.jpg");
  EXPECT_EQ(agreement->Picture().Width(), 511);
  EXPECT_EQ(readme->BgFile(), folder + "b.jpg");
  EXPECT_FALSE(readme->Picture().Empty());
}

TEST_F(DocumentPages, FilesAreLoadedOnceWhileTheWizardIsBuiltListedOrNot) {
  const std::string agreementFile = WriteFile("licence.txt", "协议 第一版");
  const std::string readmeFile = WriteFile("readme.txt", "说明 第一版");
  AddSetting(page_names::kAgreement, "协议文件", agreementFile, format::info_kind::kPage);
  AddSetting(page_names::kReadme, "说明文件", readmeFile, format::info_kind::kPage);
  // The readme is left out on purpose: its row must exist and have its text even though the wizard
  // never stops there.
  List({page_names::kWelcome, page_names::kAgreement, page_names::kReady});
  TFrmSetup frame;
  auto* agreement = dynamic_cast<TfrmProtect*>(frame.PageOf(TFrmSetup::kAgreementRow));
  auto* readme = dynamic_cast<TfrmSoftDescription*>(frame.PageOf(TFrmSetup::kReadmeRow));
  ASSERT_NE(agreement, nullptr);
  ASSERT_NE(readme, nullptr);
  EXPECT_FALSE(frame.Pages()[TFrmSetup::kReadmeRow].Listed);
  EXPECT_EQ(ShownText(readme->WebBrowser1), L"说明 第一版");  // not listed, still loaded

  // Rewrites the file under the same name after the frame is built. The steps below enter the
  // agreement, leave it for the ready page and come back, so a load on either showing would bring
  // up the second version.
  WriteFile("licence.txt", "协议 第二版");
  frame.FormShow();
  frame.bNextClick();
  EXPECT_EQ(frame.PageIndex(), TFrmSetup::kAgreementRow);
  EXPECT_EQ(frame.bNext.Text(), "我同意(&T)");
  frame.bNextClick();
  frame.bPreviousClick();
  EXPECT_EQ(frame.PageIndex(), TFrmSetup::kAgreementRow);
  EXPECT_EQ(ShownText(agreement->WebBrowser1), L"协议 第一版");
}

TEST_F(DocumentPages, AgreeingWithAnEmptyAgreementGoesOn) {
  AddSetting(page_names::kAgreement, "协议文件", folder + "missing.htm", format::info_kind::kPage);
  // The welcome page is not listed, yet one Next is still needed after FormShow to arrive at the
  // agreement.
  List({page_names::kAgreement, page_names::kReady});
  TFrmSetup frame;
  frame.FormShow();
  frame.bNextClick();
  ASSERT_EQ(frame.PageIndex(), TFrmSetup::kAgreementRow);
  // A document that could not be loaded must not block the wizard: the button stays enabled, keeps
  // its agreeing text and leads to the ready page.
  EXPECT_TRUE(frame.bNext.Enabled());
  EXPECT_EQ(frame.bNext.Text(), "我同意(&T)");
  frame.bNextClick();
  EXPECT_EQ(frame.PageIndex(), TFrmSetup::kReadyRow);
}

TEST_F(DocumentPages, PageDownInTheWizardsLoopScrollsTheTextAndPressesNoButton) {
  std::string longText;
  // 200 lines are far more than the panel can hold, so a page down has room to move the first
  // visible line well past 5.
  for (int line = 1; line <= 200; ++line) longText += "第 " + std::to_string(line) + " 行\r\n";
  AddSetting(page_names::kAgreement, "协议文件", WriteFile("long.txt", longText), format::info_kind::kPage);
  List({page_names::kWelcome, page_names::kAgreement, page_names::kReady});
  TFrmSetup frame;
  auto* agreement = dynamic_cast<TfrmProtect*>(frame.PageOf(TFrmSetup::kAgreementRow));
  ASSERT_NE(agreement, nullptr);
  ui::TRichEdit* edit = agreement->WebBrowser1.RichEdit();
  ASSERT_NE(edit, nullptr);

  // ShowModal does not return until the wizard closes, so the script runs from a timer inside its
  // loop, one step per tick. Windows hands out WM_TIMER only when no posted message is waiting, so
  // the keys posted in one step are handled before the next step looks at their effect. Results go
  // into locals and are checked after the loop.
  int step = 0;
  int firstLine = -1, afterPageDown = -1, afterPageUp = -1, rowAfterKeys = -1, rowAfterEnter = -1;
  HWND focusAtKeys = nullptr;
  ui::TTimer timer(frame);
  timer.SetInterval(30);
  timer.SetOnTimer([&] {
    switch (step++) {
      case 0:
        frame.bNextClick();  // to the agreement page
        firstLine = edit->FirstVisibleLine();
        focusAtKeys = GetFocus();
        // Posted rather than sent: SendMessage would go straight to the window procedure and pass
        // by the loop, whose key handling is what is tested. The focus is on the Next button, so
        // the loop has to bring the key to the text.
        PostMessageW(focusAtKeys, WM_KEYDOWN, VK_NEXT, 0);
        PostMessageW(focusAtKeys, WM_KEYUP, VK_NEXT, 0);
        break;
      case 1:
        afterPageDown = edit->FirstVisibleLine();
        PostMessageW(focusAtKeys, WM_KEYDOWN, VK_PRIOR, 0);
        break;
      case 2:
        afterPageUp = edit->FirstVisibleLine();
        rowAfterKeys = frame.PageIndex();
        // Enter still agrees. Sent where the other keys went: other tests' windows on the same
        // screen can take the activation, and with it GetFocus(), from this one meanwhile.
        PostMessageW(focusAtKeys, WM_KEYDOWN, VK_RETURN, 0);
        break;
      case 3:
        rowAfterEnter = frame.PageIndex();
        // Stops the timer before closing, so that no further tick runs the script while the wizard
        // ends.
        timer.SetEnabled(false);
        frame.Close();
        break;
      default:
        break;
    }
  });
  frame.ShowModal();
  EXPECT_EQ(focusAtKeys, frame.bNext.Handle());
  EXPECT_EQ(firstLine, 0);
  EXPECT_GT(afterPageDown, 5);
  EXPECT_EQ(afterPageUp, 0);
  // The row is unchanged after both keys, so neither was taken as a press of the focused button;
  // only the later Enter moves on.
  EXPECT_EQ(rowAfterKeys, TFrmSetup::kAgreementRow);
  EXPECT_EQ(rowAfterEnter, TFrmSetup::kReadyRow);
}

// With the focus inside the text (a click into it, or the first control when the wizard is
// activated again), the dialog's keys still work: the control would keep them for itself.
TEST_F(DocumentPages, TabEscAndEnterWorkWithTheFocusInTheText) {
  AddSetting(page_names::kAgreement, "协议文件", WriteFile("licence.txt", "协议的条款。\r\n"), format::info_kind::kPage);
  List({page_names::kWelcome, page_names::kAgreement, page_names::kReady});
  // Esc asks to leave; the test's answer is Yes, so the wizard ends on the agreement page.
  struct KeyCase {
    const char* name;
    WPARAM key;
    int expectedRow;
    std::size_t questions;
  };
  // Tab must move the focus and leave the row alone, and Enter must act as Next although a text
  // control could take it as a line end.
  const KeyCase cases[] = {
      {"Tab", VK_TAB, TFrmSetup::kAgreementRow, 0},
      {"Enter", VK_RETURN, TFrmSetup::kReadyRow, 0},
      {"Esc", VK_ESCAPE, TFrmSetup::kAgreementRow, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    int row = -1;
    std::size_t questionsAfterKey = 0;
    HWND focusBefore = nullptr, focusAfter = nullptr;
    HWND frameWindow = nullptr, editWindow = nullptr;
    // Windows of other tests on the same screen can take the activation, and with it the focus,
    // from the wizard between the key and the look after it: such a run says nothing about where
    // Tab went and is repeated.
    for (int attempt = 0; attempt < 20; ++attempt) {
      // Each attempt has a new frame and a cleared list of questions, so a repeated run does not
      // add to the count of the one before.
      questions.clear();
      TFrmSetup frame;
      auto* agreement = dynamic_cast<TfrmProtect*>(frame.PageOf(TFrmSetup::kAgreementRow));
      ASSERT_NE(agreement, nullptr);
      ui::TRichEdit* edit = agreement->WebBrowser1.RichEdit();
      ASSERT_NE(edit, nullptr);
      int step = 0;
      focusBefore = focusAfter = nullptr;
      questionsAfterKey = 0;
      ui::TTimer timer(frame);
      timer.SetInterval(30);
      timer.SetOnTimer([&] {
        switch (step++) {
          case 0:
            frame.bNextClick();  // to the agreement page
            // Puts the focus into the text by hand, as the wizard itself gives it to the Next
            // button. The key is then posted to the edit's own window, the one a real key press
            // would reach.
            SetFocus(edit->Handle());
            focusBefore = GetFocus();
            PostMessageW(edit->Handle(), WM_KEYDOWN, c.key, 0);
            PostMessageW(edit->Handle(), WM_KEYUP, c.key, 0);
            break;
          case 1:  // not reached once Esc has ended the wizard
            focusAfter = GetFocus();
            // Counted before Close(), so that a question raised by closing is not put down to the
            // key.
            questionsAfterKey = questions.size();
            timer.SetEnabled(false);
            frame.Close();
            break;
          default:
            break;
        }
      });
      frame.ShowModal();
      // A step below 2 means that the key itself ended the wizard and the second tick never ran,
      // so the count is taken here.
      if (step < 2) questionsAfterKey = questions.size();
      row = frame.PageIndex();
      // Handles are copied because the frame and its windows are gone after this attempt, while
      // the checks below the loop still compare the values.
      frameWindow = frame.Handle();
      editWindow = edit->Handle();
      // GetFocus() returns null when the focus belongs to another thread's window. Just a Tab run
      // depends on where the focus went, so only that is repeated; the other keys leave the loop
      // after one attempt.
      const bool focusTaken = c.key == VK_TAB && focusAfter == nullptr;
      if (!focusTaken) {
        if (c.key == VK_TAB) {
          // Checked inside the loop while the frame's windows still exist, as IsChild needs live
          // windows.
          EXPECT_TRUE(IsChild(frameWindow, focusAfter));
        }
        break;
      }
    }
    EXPECT_EQ(focusBefore, editWindow);
    EXPECT_EQ(row, c.expectedRow);
    EXPECT_EQ(questionsAfterKey, c.questions);
    if (c.key == VK_TAB) {
      EXPECT_NE(focusAfter, editWindow);
    }
  }
}

// The browser path, chosen here although Wine lacks the HTML engine: the control is created,
// activated in place and navigates, but shows nothing.
class BrowserPane : public DocumentPages {
 protected:
  void SetUp() override {
    DocumentPages::SetUp();
    // Must follow the base SetUp, which installs NoBrowser; the other way round the pages would
    // get the rich edit.
    TDocumentPane::SetBrowserCheckForTests(ForceBrowser);
    page = WriteFile("licence.htm", "<html><body><p>协议</p><a href=\"http://example.test/\">link</a></body></html>");
    AddSetting(page_names::kAgreement, "协议文件", page, format::info_kind::kPage);
  }
  std::string page;
};

std::wstring FileUrl(const std::string& path) {
  std::wstring url = L"file:///";
  for (wchar_t c : wintext::ToWide(path)) url += c == L'\\' ? L'/' : c;
  return url;
}

// The address of a local file as the control reports it: Windows gives "file:///C:/a/b.htm",
// Wine "file://C:\a\b.htm".
bool IsUrlOf(const std::wstring& location, const std::string& path) {
  return location == FileUrl(path) || location == L"file://" + wintext::ToWide(path);
}

TEST_F(BrowserPane, ShowsAnHtmlFileInTheBrowserInsideThePanel) {
  std::unique_ptr<TfrmProtect> agreement = MakePage<TfrmProtect>("TfrmProtect");
  ASSERT_NE(agreement, nullptr);
  ui::TWebBrowser* browser = agreement->WebBrowser1.WebBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(agreement->WebBrowser1.RichEdit(), nullptr);
  // This window belongs to the browser control and appears once it is activated in place, so
  // finding it under the panel proves more than the object's existence.
  HWND embedding = FindChildOfClass(agreement->Panel10.Handle(), L"Shell Embedding");
  ASSERT_NE(embedding, nullptr);
  RECT panel{}, shown{};
  GetClientRect(agreement->Panel10.Handle(), &panel);
  GetWindowRect(embedding, &shown);
  EXPECT_EQ(shown.right - shown.left, panel.right);
  EXPECT_EQ(shown.bottom - shown.top, panel.bottom);
  // The control navigates asynchronously, so its address is only looked at after the waiting
  // messages have been handled.
  ProcessMessages();
  EXPECT_TRUE(IsUrlOf(browser->LocationURL(), page)) << Narrow(browser->LocationURL());

  // A later navigation (a link, a script) is cancelled, when Wine reports it at all.
  const std::wstring other = FileUrl(WriteFile("other.htm", "<p>other</p>"));
  // An empty VARIANT stands for each of Navigate's optional arguments.
  VARIANT none;
  VariantInit(&none);
  BSTR address = SysAllocString(other.c_str());
  browser->Browser()->Navigate(address, &none, &none, &none, &none);
  // The caller keeps ownership of a BSTR passed in, so it is freed here.
  SysFreeString(address);
  ProcessMessages();
  EXPECT_TRUE(IsUrlOf(browser->LocationURL(), page)) << Narrow(browser->LocationURL());
  // Exactly one: the pane's own first navigation must not be counted as cancelled.
  EXPECT_EQ(browser->NavigationsCancelled(), 1);
}

TEST_F(BrowserPane, TextAndRtfFilesGoToTheRichEditEvenWithTheBrowser) {
  for (const char* name : {"licence.txt", "licence.RTF"}) {
    // Drops the fixture's entry for licence.htm, which would otherwise remain in the list beside
    // this one. The capital .RTF checks that the extension's case does not matter.
    engine->FInfo->FInfoList.clear();
    AddSetting(page_names::kAgreement, "协议文件", WriteFile(name, "{\\rtf1 text\\par}"), format::info_kind::kPage);
    std::unique_ptr<TfrmProtect> agreement = MakePage<TfrmProtect>("TfrmProtect");
    EXPECT_EQ(agreement->WebBrowser1.WebBrowser(), nullptr) << name;
    EXPECT_NE(agreement->WebBrowser1.RichEdit(), nullptr) << name;
    EXPECT_EQ(FindChildOfClass(agreement->Panel10.Handle(), L"Shell Embedding"), nullptr) << name;
  }
}

TEST_F(BrowserPane, TheFrameCanGoWithTheControlAlive) {
  List({page_names::kWelcome, page_names::kAgreement});
  auto frame = std::make_unique<TFrmSetup>();
  auto* agreement = dynamic_cast<TfrmProtect*>(frame->PageOf(TFrmSetup::kAgreementRow));
  ASSERT_NE(agreement, nullptr);
  ASSERT_NE(agreement->WebBrowser1.WebBrowser(), nullptr);
  // The agreement is brought on screen first, so the control is torn down while in use and not
  // merely built.
  frame->FormShow();
  frame->bNextClick();
  HWND embedding = FindChildOfClass(agreement->Panel10.Handle(), L"Shell Embedding");
  ASSERT_NE(embedding, nullptr);
  // The windows go first (the program ending), the objects after.
  DestroyWindow(frame->Handle());
  ProcessMessages();
  // The control's window went with the frame's, and the pane must have noticed: its object is
  // still alive but reports no handle. Freeing the frame afterwards then works on objects without
  // windows.
  EXPECT_FALSE(IsWindow(embedding));
  EXPECT_EQ(agreement->WebBrowser1.WebBrowser()->Handle(), nullptr);
  frame.reset();
  ProcessMessages();
  // And the usual order: a second wizard is built and freed whole.
  frame = std::make_unique<TFrmSetup>();
  agreement = dynamic_cast<TfrmProtect*>(frame->PageOf(TFrmSetup::kAgreementRow));
  // The handle is fetched before the reset, since the page that leads to it no longer exists
  // afterwards.
  embedding = FindChildOfClass(agreement->Panel10.Handle(), L"Shell Embedding");
  ASSERT_NE(embedding, nullptr);
  frame.reset();
  EXPECT_FALSE(IsWindow(embedding));
}

}  // namespace
}  // namespace wizard_test
