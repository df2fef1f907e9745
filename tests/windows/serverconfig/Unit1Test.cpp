// The server settings window in-process under Wine: loading and saving aa.dll, the messages the
// user sees, the connection test's failure path and the string it hands to ADO, the layout.
//
// Wine has no SQL Server OLE DB provider, so every connection test here fails inside ADO; the
// success message ("连接成功。") cannot be reached under Wine.
#include "serverconfig/Unit1.h"

#include "serverconfig/BuildSettings.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "serverconfig/crypt.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace serverconfig {

// Found by argument-dependent lookup from gtest, so outside the unnamed namespace.
bool operator==(const FormMessage& a, const FormMessage& b) {
  return a.text == b.text && a.caption == b.caption && a.icon == b.icon;
}

void PrintTo(const FormMessage& message, std::ostream* out) {
  *out << "{\"" << message.text << "\", \"" << message.caption << "\", icon 0x" << std::hex << message.icon << "}";
}

void PrintTo(const ServerSettings& s, std::ostream* out) {
  *out << "{\"" << s.server << "\", \"" << s.database << "\", \"" << s.login << "\", \"" << s.password << "\"}";
}

namespace {

// What the user is told, in GBK.
const std::string kSaved = "\xB1\xA3\xB4\xE6\xCD\xEA\xB1\xCF\xA1\xA3";                   // 保存完毕。
const std::string kSaveFailed = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\xA1\xA3";              // 保存失败。
const std::string kNote = "\xCC\xE1\xCA\xBE";                                            // 提示
const std::string kError = "\xB4\xED\xCE\xF3";                                           // 错误
const std::string kWarning = "\xBE\xAF\xB8\xE6";                                         // 警告
const std::string kConnectFailedBefore = "\xC1\xAC\xBD\xD3[";                            // 连接[
const std::string kConnectFailedAfter =                                                  // ]失败，请重新设置服务器，用户名和密码！
    "]\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xC9\xE8\xD6\xC3\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xD3\xC3"
    "\xBB\xA7\xC3\xFB\xBA\xCD\xC3\xDC\xC2\xEB\xA3\xA1";
const std::string kServerChinese = "\xB7\xFE\xCE\xF1\xC6\xF7";                           // 服务器
const std::string kPasswordChinese = "\xC3\xDC\xC2\xEB";                                 // 密码

std::string Line(const std::string& value) {
  return ScrambleText(value, StartKey) + "\r\n";
}

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, length);
}

std::string ReadBytes(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string content(GetFileSize(file.Get(), nullptr), '\0');
  DWORD got = 0;
  ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
  content.resize(got);
  return content;
}

void WriteBytes(const std::wstring& path, const std::string& content) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

// Opens path for reading without sharing it, as an application holding the file would.
UniqueHandle HoldExclusively(const std::wstring& path) {
  return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}



// A form on a folder of its own (emptied first), with every message captured instead of shown.
class FormTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(FApartment.Result()));
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    Folder = TempFolder() + L"serverconfig-" + wintext::ToWide(test->name()) + L"\\";
    RemoveFolder(Folder);
    ASSERT_TRUE(CreateDirectoryW(Folder.c_str(), nullptr));
    SettingsPath = Folder + L"aa.dll";
    MakeForm(Folder);
  }

  void TearDown() override {
    Form.reset();
    RemoveFolder(Folder);
  }

  void MakeForm(const std::wstring& folder) {
    Form = std::make_unique<TForm1>(folder);
    Form->MessageSink = [this](const FormMessage& message) { Messages.push_back(message); };
  }

  static void RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &found));
    if (search) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryW((folder + name).c_str());
        } else {
          DeleteFileW((folder + name).c_str());
        }
      } while (FindNextFileW(search.Get(), &found));
    }
    search.Reset();
    RemoveDirectoryW(folder.c_str());
  }

  std::string Text(HWND control) const {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return wintext::ToGbk(text);
  }

  void Type(HWND control, const std::string& text) const { SetWindowTextW(control, wintext::ToWide(text).c_str()); }

  ServerSettings Fields() const {
    return ServerSettings{Text(Form->e_server), Text(Form->e_database), Text(Form->e_user), Text(Form->e_pass)};
  }

  void TypeFields(const ServerSettings& values) const {
    Type(Form->e_server, values.server);
    Type(Form->e_database, values.database);
    Type(Form->e_user, values.login);
    Type(Form->e_pass, values.password);
  }

  ComApartment FApartment;
  std::wstring Folder;
  std::wstring SettingsPath;
  std::unique_ptr<TForm1> Form;
  std::vector<FormMessage> Messages;
};

const ServerSettings kBuiltInTexts{"127.0.0.1,8829", "velmo", "sa", ""};

TEST_F(FormTest, MissingFileMakesFormShowWriteTheFourDefaults) {
  Form->FormShow();

  EXPECT_EQ(ReadBytes(SettingsPath),
            Line("127.0.0.1,8829") + Line("velmo") + Line("sa") + Line(std::string(DefaultPassword)));
  EXPECT_EQ(Messages, (std::vector<FormMessage>{{kSaved, kNote, MB_ICONINFORMATION}}));
  // The boxes show what was written, the build's default password included.
  EXPECT_EQ(Fields(), (ServerSettings{"127.0.0.1,8829", "velmo", "sa", std::string(DefaultPassword)}));
}

TEST_F(FormTest, DefaultsThatCannotBeWrittenAreReportedAsSaveFailed) {
  MakeForm(Folder + L"no such folder\\");
  Form->FormShow();

  EXPECT_EQ(Messages, (std::vector<FormMessage>{{kSaveFailed, kError, MB_ICONERROR}}));
  EXPECT_EQ(GetFileAttributesW((Folder + L"no such folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FormTest, FileThatExistsButCannotBeReadIsNotReplaced) {
  const std::string content = Line("db1") + Line("velmo") + Line("sa") + Line("pw");
  WriteBytes(SettingsPath, content);
  {
    UniqueHandle held = HoldExclusively(SettingsPath);
    ASSERT_TRUE(held);
    Form->FormShow();
  }

  EXPECT_EQ(ReadBytes(SettingsPath), content);
  EXPECT_EQ(Fields(), kBuiltInTexts);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].caption, kError);
  EXPECT_EQ(Messages[0].icon, static_cast<unsigned>(MB_ICONERROR));
  EXPECT_NE(Messages[0].text.find(wintext::ToGbk(SettingsPath)), std::string::npos) << Messages[0].text;
}

TEST_F(FormTest, FolderNamedLikeTheFileIsLeftAlone) {
  ASSERT_TRUE(CreateDirectoryW(SettingsPath.c_str(), nullptr));
  Form->FormShow();

  EXPECT_TRUE(GetFileAttributesW(SettingsPath.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(Fields(), kBuiltInTexts);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].caption, kError);
}

TEST_F(FormTest, SaveThenShowGivesBackTheFourFields) {
  const ServerSettings cases[] = {
      // Blanks at either end are stored; Chinese and connection-string characters are plain bytes here.
      {" 10.0.0.5,1433 ", kServerChinese, "sa ", kPasswordChinese + ";x\""},
      // Empty fields give four empty lines and read back empty.
      {"", "", "", ""},
  };
  Form->FormShow();
  for (const ServerSettings& values : cases) {
    Messages.clear();
    TypeFields(values);
    Form->BitBtn2Click();
    EXPECT_EQ(ReadBytes(SettingsPath),
              Line(values.server) + Line(values.database) + Line(values.login) + Line(values.password));
    EXPECT_EQ(Messages, (std::vector<FormMessage>{{kSaved, kNote, MB_ICONINFORMATION}}));

    MakeForm(Folder);
    Form->FormShow();
    EXPECT_EQ(Fields(), values);
    EXPECT_TRUE(Messages.size() == 1) << "loading an existing file says nothing";
  }
}

TEST_F(FormTest, FewerThanFourLinesReadAsEmpty) {
  WriteBytes(SettingsPath, Line("db1") + Line("velmo"));
  Form->FormShow();

  EXPECT_EQ(Fields(), (ServerSettings{"db1", "velmo", "", ""}));
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ReadBytes(SettingsPath), Line("db1") + Line("velmo"));
}

TEST_F(FormTest, SaveThatCannotWriteReportsSaveFailed) {
  Form->FormShow();
  Messages.clear();
  UniqueHandle held = HoldExclusively(SettingsPath);
  ASSERT_TRUE(held);
  Form->BitBtn2Click();

  EXPECT_EQ(Messages, (std::vector<FormMessage>{{kSaveFailed, kError, MB_ICONERROR}}));
}

// Records, in order, when Panel1 is shown, painted and hidden, and when the user is told something.
class PanelEvents {
 public:
  explicit PanelEvents(HWND panel) : FPanel(panel) {
    Current = this;
    FHook = SetWindowsHookExW(WH_CALLWNDPROC, &PanelEvents::Hook, nullptr, GetCurrentThreadId());
  }
  ~PanelEvents() {
    UnhookWindowsHookEx(FHook);
    Current = nullptr;
  }
  std::vector<std::string> Events;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && Current && sent->hwnd == Current->FPanel) {
      if (sent->message == WM_PAINT) Current->Events.push_back("painted");
      if (sent->message == WM_WINDOWPOSCHANGED) {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
        if (position->flags & SWP_SHOWWINDOW) Current->Events.push_back("shown");
        if (position->flags & SWP_HIDEWINDOW) Current->Events.push_back("hidden");
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline PanelEvents* Current = nullptr;
  HWND FPanel;
  HHOOK FHook;
};

TEST_F(FormTest, FailedConnectionTestNamesTheTrimmedServerWhileThePanelShowsTheWait) {
  WriteBytes(SettingsPath, Line("db1") + Line("velmo") + Line("sa") + Line("pw"));
  Form->Show(SW_SHOWNOACTIVATE);
  EXPECT_EQ(Form->ADOConnection1.ConnectionTimeout(), 15);
  EXPECT_EQ(Form->ADOConnection1.CommandTimeout(), 30);
  TypeFields(ServerSettings{"  db.example,1433\t", " velmo ", " sa ", " pw "});

  PanelEvents panel(Form->Panel1);
  Form->MessageSink = [&](const FormMessage& message) {
    panel.Events.push_back("message");
    Messages.push_back(message);
  };
  Form->BitBtn1Click();

  EXPECT_EQ(Messages, (std::vector<FormMessage>{
                          {kConnectFailedBefore + "db.example,1433" + kConnectFailedAfter, kWarning, MB_ICONWARNING}}));
  EXPECT_EQ(panel.Events, (std::vector<std::string>{"shown", "painted", "hidden", "message"}));
  EXPECT_FALSE(IsWindowVisible(Form->Panel1));
  EXPECT_FALSE(Form->ADOConnection1.Connected());
  EXPECT_EQ(Form->ADOConnection1.ConnectionString(),
            "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=velmo;"
            "Data Source=db.example,1433");
}

TEST_F(FormTest, PasswordWithSemicolonCannotAddOrChangeAttributes) {
  Form->FormShow();
  TypeFields(ServerSettings{"db1", "velmo", "sa", "x;Data Source=evil;Integrated Security=SSPI"});
  Form->BitBtn1Click();

  EXPECT_EQ(Form->ADOConnection1.ConnectionString(),
            "Provider=SQLOLEDB.1;Password=\"x;Data Source=evil;Integrated Security=SSPI\";Persist Security Info=True;"
            "User ID=sa;Initial Catalog=velmo;Data Source=db1");
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages.back().text, kConnectFailedBefore + "db1" + kConnectFailedAfter);
}

TEST_F(FormTest, ExitClosesTheWindowAndEndsTheMessageLoop) {
  Form->FormShow();
  HWND window = Form->Handle();
  Form->BitBtn3Click();

  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(Form->IsOpen());
  MSG message;
  bool quit = false;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) quit = quit || message.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

struct Placement {
  const char* name;
  HWND TForm1::*control;
  RECT bounds;  // client pixels of the form; right and bottom -1 when the control sizes to its text
  std::string text;
};

LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

TEST_F(FormTest, ControlsSitAtTheirDesignPlacesWithTheirTexts) {
  RECT outer{};
  GetWindowRect(Form->Handle(), &outer);
  EXPECT_EQ(outer.right - outer.left, 270);
  EXPECT_EQ(outer.bottom - outer.top, 217);
  EXPECT_EQ(Text(Form->Handle()), "Korvel\xC8\xED\xBC\xFE\xB7\xFE\xCE\xF1\xC6\xF7\xC9\xE8\xD6\xC3");

  const Placement placements[] = {
      {"Image1", &TForm1::Image1, {6, 12, 38, 44}, ""},
      {"Label1", &TForm1::Label1, {48, 20, -1, -1}, "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xFB\xA3\xBA"},
      {"e_server", &TForm1::e_server, {112, 16, 233, 37}, "127.0.0.1,8829"},
      {"Label2", &TForm1::Label2, {48, 52, -1, -1}, "\xCA\xFD\xBE\xDD\xBF\xE2\xC3\xFB\xA3\xBA"},
      {"e_database", &TForm1::e_database, {112, 48, 233, 69}, "velmo"},
      {"Label3", &TForm1::Label3, {48, 84, -1, -1}, "\xB5\xC7\xC2\xBD\xD3\xC3\xBB\xA7\xA3\xBA"},
      {"e_user", &TForm1::e_user, {112, 80, 233, 101}, "sa"},
      {"Label4", &TForm1::Label4, {48, 116, -1, -1}, "\xB5\xC7\xC2\xBD\xC3\xDC\xC2\xEB\xA3\xBA"},
      {"e_pass", &TForm1::e_pass, {112, 112, 233, 133}, ""},
      {"Bevel1", &TForm1::Bevel1, {16, 136, 257, 145}, ""},
      {"BitBtn1", &TForm1::BitBtn1, {16, 152, 91, 177}, "\xB2\xE2 \xCA\xD4"},
      {"BitBtn2", &TForm1::BitBtn2, {96, 152, 171, 177}, "\xB1\xA3 \xB4\xE6"},
      {"BitBtn3", &TForm1::BitBtn3, {176, 152, 251, 177}, "\xCD\xCB \xB3\xF6"},
      {"Panel1", &TForm1::Panel1, {50, 54, 241, 97}, ""},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    HWND control = Form.get()->*p.control;
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, p.bounds.left);
    EXPECT_EQ(bounds.top, p.bounds.top);
    if (p.bounds.right >= 0) {
      EXPECT_EQ(bounds.right, p.bounds.right);
      EXPECT_EQ(bounds.bottom, p.bounds.bottom);
    }
    EXPECT_EQ(Text(control), p.text);
  }

  RECT picture{};
  GetWindowRect(Form->Image2, &picture);
  MapWindowPoints(nullptr, Form->Panel1, reinterpret_cast<POINT*>(&picture), 2);
  EXPECT_EQ(picture.left, 8);
  EXPECT_EQ(picture.top, 6);
  EXPECT_EQ(picture.right - picture.left, 32);
  EXPECT_EQ(Text(Form->Label5), "\xC1\xAC\xBD\xD3\xB2\xE2\xCA\xD4\xD6\xD0...");
  EXPECT_FALSE(GetWindowLongW(Form->Panel1, GWL_STYLE) & WS_VISIBLE) << "Panel1 starts hidden";
  EXPECT_EQ(SendMessageW(Form->e_pass, EM_GETPASSWORDCHAR, 0, 0), L'*');
}

TEST_F(FormTest, FontsAreSimSunForLabelsAndEditsAndBoldForTheWaitText) {
  const std::wstring simSun = wintext::ToWide("\xCB\xCE\xCC\xE5");  // 宋体
  for (HWND control : {Form->Label1, Form->Label4, Form->e_server, Form->e_pass}) {
    const LOGFONTW font = FontOf(control);
    EXPECT_EQ(std::wstring(font.lfFaceName), simSun);
    EXPECT_EQ(font.lfHeight, -13);
  }
  const LOGFONTW wait = FontOf(Form->Label5);
  EXPECT_EQ(std::wstring(wait.lfFaceName), simSun);
  EXPECT_EQ(wait.lfHeight, -12);
  EXPECT_EQ(wait.lfWeight, FW_BOLD);
  const LOGFONTW button = FontOf(Form->BitBtn1);
  EXPECT_EQ(std::wstring(button.lfFaceName), L"MS Sans Serif");
  EXPECT_EQ(button.lfHeight, -11);
}

}  // namespace
}  // namespace serverconfig
