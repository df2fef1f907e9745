// What the installer's file flags caused is undone before the files go (COM servers through the
// system's registration program, self-registering programs through their own "-unInstall", the
// Run value), and only what belongs to this installation: a Run value or uninstall entry that now
// starts something else stays.
#include <windows.h>

#include <gtest/gtest.h>

#include "RegistryRemoval.h"
#include "UninstallerTestSupport.h"
#include "format/SettingsBlock.h"
#include "text/GbkText.h"
#include "win32/GbkWide.h"

using namespace uninstaller_test;

namespace {

const std::string kRunKeyPath = std::string("HKEY_LOCAL_MACHINE\\") + kRunKey;

bool Listed(const TUninstallOutcome& outcome, const std::string& item, TLeftReason reason) {
  for (const TLeftover& left : outcome.Left) {
    if (left.Item == item && left.Reason == reason) return true;
  }
  return false;
}

class UninstallServersAndEntries : public UninstallTest {};

}  // namespace

// The folder has a blank and Chinese characters, so a server path that was not quoted or not
// named separately would start something else or nothing.
TEST_F(UninstallServersAndEntries, ServersAreUnregisteredAndWaitedForBeforeTheirFilesGo) {
  const std::string folder = app + "\\服务 程序";
  MakeFolder(folder);
  const std::string dll = folder + "\\组件 服务.dll";
  const std::string exe = folder + "\\自注册 服务.exe";
  WriteResource(L"SERVER", dll);
  WriteResource(L"HELPER", exe);
  const std::string record = root + "\\record.txt";
  SetEnvironmentVariableW(L"UNINSTALL_TEST_RECORD", wintext::ToWide(record).c_str());

  format::UninstallLog log = NewLog();
  log.Files = {{folder, 1, 0},
               {dll, 0, format::CFF_OVERWRITE | format::CFF_REGSERVER},
               {exe, 0, format::CFF_OVERWRITE | format::CFF_SELFINSTALL}};
  WriteLog(log);
  const TUninstallOutcome outcome = Run();
  SetEnvironmentVariableW(L"UNINSTALL_TEST_RECORD", nullptr);

  EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
  // The self-registering program ran first (it is recorded last), with its path unquoted and
  // "-unInstall"; then the COM server was unregistered. Both were waited for: their files, in use
  // while they ran, are gone.
  EXPECT_EQ(ReadRecord(record), exe + " -unInstall\nunregister\n");
  EXPECT_FALSE(Exists(dll));
  EXPECT_FALSE(Exists(exe));
  EXPECT_FALSE(Exists(folder));
}

TEST_F(UninstallServersAndEntries, OnlyItsOwnRunValueGoes) {
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  // One autorun file whose Run value still starts it (quoted, as the installer writes a path with
  // a blank), one whose value of the same name was taken over by another program.
  const std::string mine = app + "\\我的 " + name + ".exe";
  const std::string other = app + "\\other-" + name + ".exe";
  WriteFileText(mine, "MZ");
  WriteFileText(other, "MZ");
  SetString(kRunKeyPath, "我的 " + name + ".exe", "\"" + mine + "\"");
  SetString(kRunKeyPath, "other-" + name + ".exe", "C:\\Elsewhere\\other-" + name + ".exe");

  format::UninstallLog log = NewLog();
  log.Files = {{mine, 0, format::CFF_AUTORUN}, {other, 0, format::CFF_AUTORUN}};
  WriteLog(log);
  const TUninstallOutcome outcome = Run();

  EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
  EXPECT_FALSE(ValueExists(kRunKeyPath, "我的 " + name + ".exe"));
  EXPECT_EQ(StringValue(kRunKeyPath, "other-" + name + ".exe"), "C:\\Elsewhere\\other-" + name + ".exe");
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, wintext::ToWide(kRunKey).c_str(),
                     wintext::ToWide("other-" + name + ".exe").c_str());
  EXPECT_FALSE(Exists(mine));
  EXPECT_FALSE(Exists(other));
}

TEST_F(UninstallServersAndEntries, TheUninstallEntryGoesOnlyWhileItNamesThisUninstaller) {
  const struct {
    const char* name;
    const char* uninstallString;  // nullptr: none
    bool stays;
  } cases[] = {
      {"quoted path", "\"%s\"", false},
      {"bare path in other letter case", "%S", false},
      {"no uninstall command", nullptr, false},
      {"another installation's uninstaller", "\"C:\\Other\\卸载 测试软件.exe\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.uninstallString == nullptr) {
      SetString(entryKey, "DisplayName", "测试软件");
    } else {
      std::string command = c.uninstallString;
      const std::string upper = gbk::ToAsciiUpper(program);
      if (command.find("%s") != std::string::npos) command.replace(command.find("%s"), 2, program);
      if (command.find("%S") != std::string::npos) command.replace(command.find("%S"), 2, upper);
      SetString(entryKey, "UninstallString", command);
      SetString(entryKey, "DisplayIcon", program);
    }
    WriteLog(NewLog());
    const TUninstallOutcome outcome = Run();
    EXPECT_EQ(KeyExists(entryKey), c.stays);
    EXPECT_EQ(Listed(outcome, entryKey, TLeftReason::OtherInstallation), c.stays) << outcome.Message;
  }
}

// A log without an uninstall key (or one of nothing but backslashes) must not touch the list of
// installed programs itself.
TEST_F(UninstallServersAndEntries, AnEmptyUninstallKeyLeavesTheListAlone) {
  const std::string list = std::string("HKEY_LOCAL_MACHINE\\") + kUninstallList;
  const std::string listKey = list.substr(0, list.size() - 1);
  const std::string sentinel = "卸载测试-sentinel";
  SetString(listKey, sentinel, "stays");
  for (const char* key : {"", "\\", "\\\\"}) {
    format::UninstallLog log = NewLog();
    log.Head.UninstallKey = key;
    WriteLog(log);
    const TUninstallOutcome outcome = Run();
    EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
    EXPECT_EQ(StringValue(listKey, sentinel), "stays") << "key \"" << key << "\"";
  }
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, wintext::ToWide(listKey).c_str(), wintext::ToWide(sentinel).c_str());
}
