// The uninstaller believes a log only while nobody besides the administrators can change or
// replace it, and acts only inside what the installation owns: entries elsewhere stay, a Run value
// of another program stays, and a server is unregistered only when it lies in the install folder
// and nobody else can change it.
//
// Wine reports every file of the prefix as its own user's, with an access list made from the Unix
// mode: the lists Windows gives (a folder made under C:\ lets "Authenticated Users" modify what it
// holds) cannot be made there, and come in through the security reader tests may set.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "RegistryRemoval.h"
#include "UninstallerTestSupport.h"
#include "format/SettingsBlock.h"
#include "text/GbkText.h"
#include "win32/GbkWide.h"
#include "win32/WriteTrust.h"

using namespace uninstaller_test;

namespace {

constexpr std::uint8_t kFile = 0;
constexpr std::uint8_t kFolder = 1;
const char* const kAuthenticatedUsers = "S-1-5-11";
const char* const kEveryone = "S-1-1-0";
const char* const kSomeUser = "S-1-5-21-1-2-3-1001";
constexpr std::uint32_t kModify = 0x1301BF;
const std::string kRunKeyPath = std::string("HKEY_LOCAL_MACHINE\\") + kRunKey;

bool Listed(const TUninstallOutcome& outcome, const std::string& item, TLeftReason reason) {
  for (const TLeftover& left : outcome.Left) {
    if (left.Item == item && left.Reason == reason) return true;
  }
  return false;
}

std::string Reg(const std::string& fullKey) { return "我的电脑\\" + fullKey; }

trust::TItemSecurity Security(const char* owner, std::vector<trust::TAce> aces, bool hasDacl = true) {
  return {std::string(), owner, hasDacl, std::move(aces)};
}
// What a folder an administrator made directly under C:\ inherits.
trust::TItemSecurity MadeUnderTheDrive() {
  return Security(trust::kAdministrators, {{true, true, trust::rights::kFullControl, trust::kAdministrators},
                                           {true, true, kModify, kAuthenticatedUsers}});
}

class UninstallTrust : public UninstallTest {
 protected:
  void TearDown() override {
    win32::SetSecurityReaderForTests(nullptr);
    UninstallTest::TearDown();
  }
  // From now on these paths have these owners and access lists; the rest is read from Wine.
  void Pretend(std::map<std::string, trust::TItemSecurity> items) {
    win32::SetSecurityReaderForTests([items](const std::string& path) -> std::optional<trust::TItemSecurity> {
      for (const auto& [known, security] : items) {
        if (gbk::EqualsIgnoreAsciiCase(known, path)) return security;
      }
      return std::nullopt;
    });
  }
};

}  // namespace

TEST_F(UninstallTrust, ALogOthersCanChangeOrReplaceIsRefusedAndNothingIsRemoved) {
  const struct {
    const char* name;
    bool onLog;  // the security is the log's; else the install folder's
    trust::TItemSecurity security;
    std::string said;  // in the message, after the log's name
  } cases[] = {
      {"everyone may write the log", true, Security(trust::kAdministrators, {{true, true, kModify, kEveryone}}),
       "文件“" + logPath + "”允许"},
      {"a user owns the log", true, Security(kSomeUser, {}), "文件“" + logPath + "”的所有者"},
      {"the log has no access list", true, Security(trust::kAdministrators, {}, false),
       "文件“" + logPath + "”没有访问控制列表"},
      {"the folder was made under C:\\ and can be moved away", false, MadeUnderTheDrive(),
       "文件夹“" + app + "”允许"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string product = regRoot + "\\产品";
    WriteFileText(app + "\\app.exe", "MZ app");
    SetString(product, "Value", "1");
    WriteUninstallEntry();
    format::UninstallLog log = NewLog();
    log.Files = {{app + "\\app.exe", kFile, 0}};
    log.Regs = {{Reg(product), "Value"}};
    WriteLog(log);
    Pretend({{c.onLog ? logPath : app, c.security}});

    const TUninstallOutcome outcome = Run(false);
    EXPECT_EQ(outcome.Exit, TUninstallExit::Refused);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].Question);
    EXPECT_NE(boxes[0].Text.find("卸载日志“" + logPath + "”不可信：" + c.said), std::string::npos) << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find("卸载程序没有删除任何内容"), std::string::npos) << boxes[0].Text;
    EXPECT_TRUE(Exists(app + "\\app.exe"));
    EXPECT_TRUE(Exists(logPath));
    EXPECT_TRUE(ValueExists(product, "Value"));
    EXPECT_TRUE(KeyExists(entryKey));
    EXPECT_FALSE(programHandedOver);
    win32::SetSecurityReaderForTests(nullptr);
  }
}

// A believed log that names what the installation does not own: each such entry stays as it is,
// listed, and what lies inside goes.
TEST_F(UninstallTrust, HostileEntriesOfABelievedLogAreLeftAndNothingOfThemRuns) {
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string outside = root + "\\victim";
  const std::string important = outside + "\\important.dat";
  const std::string payload = root + "\\Public\\payload.exe";
  const std::string system = "C:\\windows\\win.ini";
  const std::string trusted = app + "\\服务.exe";
  const std::string untrusted = app + "\\可写 服务.exe";
  const std::string record = root + "\\record.txt";
  const std::string foreignRun = "OtherApp-" + name;
  const std::string ownRun = "示例-" + name;
  MakeFolder(outside);
  MakeFolder(root + "\\Public");
  WriteFileText(important, "important");
  WriteResource(L"HELPER", payload);
  WriteResource(L"HELPER", trusted);
  WriteResource(L"HELPER", untrusted);
  WriteFileText(app + "\\app.exe", "MZ app");
  ASSERT_TRUE(Exists(system));
  SetString(kRunKeyPath, foreignRun, "\"C:\\Program Files\\Other\\other.exe\"");
  SetString(kRunKeyPath, ownRun, "\"" + app + "\\app.exe\" /tray");
  WriteUninstallEntry();
  SetEnvironmentVariableW(L"UNINSTALL_TEST_RECORD", wintext::ToWide(record).c_str());

  format::UninstallLog log = NewLog();
  log.Files = {{outside, kFolder, 0},
               {important, kFile, format::CFF_OVERWRITE},
               {system, kFile, format::CFF_OVERWRITE},
               {payload, kFile, format::CFF_OVERWRITE | format::CFF_SELFINSTALL},
               {app + "\\app.exe", kFile, format::CFF_OVERWRITE},
               {trusted, kFile, format::CFF_SELFINSTALL},
               {untrusted, kFile, format::CFF_SELFINSTALL},
               {app + "\\..\\victim\\important.dat", kFile, 0}};
  log.Regs = {{Reg(kRunKeyPath), foreignRun}, {Reg(kRunKeyPath), ownRun}};
  WriteLog(log);
  Pretend({{untrusted, Security(trust::kAdministrators, {{true, true, kModify, kEveryone}})}});

  const TUninstallOutcome outcome = Run();
  SetEnvironmentVariableW(L"UNINSTALL_TEST_RECORD", nullptr);
  const std::string foreignValue = StringValue(kRunKeyPath, foreignRun);
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, wintext::ToWide(kRunKey).c_str(), wintext::ToWide(foreignRun).c_str());
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, wintext::ToWide(kRunKey).c_str(), wintext::ToWide(ownRun).c_str());

  EXPECT_EQ(outcome.Exit, TUninstallExit::ItemsLeft) << outcome.Message;
  // Outside: untouched and listed; the program outside never ran.
  for (const std::string& item : {outside, important, system, payload, app + "\\..\\victim\\important.dat"}) {
    EXPECT_TRUE(Listed(outcome, item, TLeftReason::Outside)) << item << "\n" << outcome.Message;
  }
  EXPECT_EQ(ReadFileText(important), "important");
  EXPECT_TRUE(Exists(system));
  EXPECT_TRUE(Exists(payload));
  // Only the server nobody else can change ran; the other went unstarted, and its file with it.
  EXPECT_EQ(ReadRecord(record), trusted + " -unInstall\n");
  EXPECT_FALSE(Exists(trusted));
  EXPECT_FALSE(Exists(untrusted));
  EXPECT_TRUE(Listed(outcome, untrusted, TLeftReason::NotUnregistered)) << outcome.Message;
  EXPECT_NE(outcome.Message.find(untrusted + "（卸载程序没有运行它来撤销它的注册：文件“"), std::string::npos)
      << outcome.Message;
  // Another program's Run value stays; the installation's goes.
  EXPECT_EQ(foreignValue, "\"C:\\Program Files\\Other\\other.exe\"");
  EXPECT_TRUE(Listed(outcome, Reg(kRunKeyPath) + "\\" + foreignRun, TLeftReason::OtherProgram)) << outcome.Message;
  EXPECT_FALSE(ValueExists(kRunKeyPath, ownRun));
  EXPECT_FALSE(Exists(app + "\\app.exe"));
  EXPECT_EQ(outcome.Left.size(), 7u) << outcome.Message;
}

// The install folder is the one the uninstall entry records while it is this uninstaller's, so
// an uninstaller that lies in a folder of its own still removes the installation's files.
TEST_F(UninstallTrust, TheRecordedInstallFolderIsTheInstallations) {
  const std::string installed = root + "\\Program";
  MakeFolder(installed);
  WriteFileText(installed + "\\app.exe", "MZ app");
  SetString(entryKey, "UninstallString", "\"" + program + "\"");
  SetString(entryKey, "Install Dir", installed);
  format::UninstallLog log = NewLog();
  log.Files = {{installed, kFolder, 0}, {installed + "\\app.exe", kFile, 0}};
  WriteLog(log);

  const TUninstallOutcome outcome = Run();
  EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
  EXPECT_FALSE(Exists(installed));

  // An entry that names another uninstaller records another installation's folder.
  SetUp();
  MakeFolder(installed);
  WriteFileText(installed + "\\app.exe", "MZ app");
  SetString(entryKey, "UninstallString", "\"C:\\Other\\uninstall.exe\"");
  SetString(entryKey, "Install Dir", installed);
  WriteLog(log);
  const TUninstallOutcome other = Run();
  EXPECT_EQ(other.Exit, TUninstallExit::ItemsLeft) << other.Message;
  EXPECT_TRUE(Listed(other, installed + "\\app.exe", TLeftReason::Outside)) << other.Message;
  EXPECT_TRUE(Exists(installed + "\\app.exe"));
}

TEST(WriteTrust, ThePathChainRunsFromTheRootDownToTheFile) {
  // "誠" is D5 5C: its second byte is a backslash's.
  const std::string trail5C = "\xD5\x5C";
  const struct {
    std::string path;
    std::vector<std::string> chain;
  } cases[] = {
      {"C:\\RT\\卸载.log", {"C:\\", "C:\\RT", "C:\\RT\\卸载.log"}},
      {"C:\\A" + trail5C + "\\b.log", {"C:\\", "C:\\A" + trail5C, "C:\\A" + trail5C + "\\b.log"}},
      {"C:\\RT\\\\x\\", {"C:\\", "C:\\RT", "C:\\RT\\\\x"}},
      {"\\\\server\\share\\App\\u.log", {"\\\\server\\share\\", "\\\\server\\share\\App", "\\\\server\\share\\App\\u.log"}},
      {"\\\\server\\share", {"\\\\server\\share\\"}},
      {"relative\\u.log", {}},
      {"\\\\server", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(win32::PathChain(c.path), c.chain) << c.path;
}
