// The upgrade's one log for both versions. Chinese literals here are GBK at run time.
#include "engine/LogMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/UninstallLog.h"

namespace {

using format::TUNS_FILE_DATA;
using format::TUNS_REG_DATA;

TUNS_FILE_DATA File(const std::string& path, std::uint16_t flags = 0) { return {path, 0, flags}; }
TUNS_FILE_DATA Folder(const std::string& path) { return {path, 1, 0}; }

std::vector<std::string> Paths(const format::UninstallFileList& files) {
  std::vector<std::string> paths;
  for (const TUNS_FILE_DATA& entry : files) paths.push_back(entry.FileName + (entry.Kind == 1 ? "\\" : ""));
  return paths;
}

std::vector<std::string> Names(const std::vector<TUNS_REG_DATA>& regs) {
  std::vector<std::string> names;
  for (const TUNS_REG_DATA& entry : regs) names.push_back(entry.KeyPath + "|" + entry.ValueName);
  return names;
}

// Version 1.0 as the earlier run recorded it: its folders, files, shortcut, keys and values.
TEarlierInstallation Version1() {
  TEarlierInstallation earlier;
  earlier.Program = "C:\\App\\卸载 示例.exe";
  earlier.LogPath = "C:\\App\\卸载 示例.log";
  earlier.Log.Head.UninstallKey = "KEY-1";
  earlier.Log.Files = {Folder("C:\\App"),       Folder("C:\\App\\lib"),          File("C:\\App\\app.exe", 4),
                       File("C:\\App\\lib\\old.dll", 4), Folder("C:\\App\\plugins"), File("C:\\App\\plugins\\旧插件.dat"),
                       File("C:\\Menu\\示例\\旧版.lnk")};
  earlier.Log.Regs = {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例", ""},
                      {"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例", "Common"},
                      {"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例", "OldSetting"}};
  return earlier;
}

TEST(LogMerge, EarlierEntriesNotRecordedAgainComeFirstThenThisRunsInTheirOrder) {
  // Version 2.0 found C:\App and its lib folder: it records neither. It replaces app.exe (in other
  // letter case, with other flags), adds new.dll and a key entry written in other case and with
  // another display root, and drops old.dll, the plug-in, the old shortcut and OldSetting.
  format::UninstallFileList files = std::vector<TUNS_FILE_DATA>{
      File("c:\\app\\APP.EXE", 0x0104), File("C:\\App\\lib\\new.dll"), File("C:\\Menu\\示例\\新版.lnk")};
  std::vector<TUNS_REG_DATA> regs = {{"计算机\\hkey_local_machine\\Software\\示例\\", ""},
                                     {"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例", "common"},
                                     {"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例", "NewSetting"}};
  MergeEarlierLog(Version1(), "C:\\App\\卸载 示例.exe", files, regs);

  EXPECT_EQ(Paths(files), (std::vector<std::string>{
                              "C:\\App\\", "C:\\App\\lib\\", "C:\\App\\lib\\old.dll", "C:\\App\\plugins\\",
                              "C:\\App\\plugins\\旧插件.dat", "C:\\Menu\\示例\\旧版.lnk",
                              "c:\\app\\APP.EXE", "C:\\App\\lib\\new.dll", "C:\\Menu\\示例\\新版.lnk"}));
  // The entry recorded by both is this run's, with this run's flags.
  EXPECT_EQ(files[6].Flags, 0x0104);
  EXPECT_EQ(Names(regs), (std::vector<std::string>{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例|OldSetting",
                                                   "计算机\\hkey_local_machine\\Software\\示例\\|",
                                                   "我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例|common",
                                                   "我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例|NewSetting"}));
}

TEST(LogMerge, AFileAndAFolderOfOnePathOrAValueAndAKeyAreDifferentEntries) {
  TEarlierInstallation earlier;
  earlier.Log.Files = {Folder("C:\\App\\data"), File("C:\\App\\x")};
  earlier.Log.Regs = {{"R\\HKEY_CURRENT_USER\\K\\V", ""}, {"R\\HKEY_CURRENT_USER\\K", "V"}};
  format::UninstallFileList files = std::vector<TUNS_FILE_DATA>{File("C:\\App\\data"), Folder("C:\\App\\x")};
  std::vector<TUNS_REG_DATA> regs = {{"R\\HKEY_CURRENT_USER\\K", "V"}};
  MergeEarlierLog(earlier, "", files, regs);
  EXPECT_EQ(Paths(files),
            (std::vector<std::string>{"C:\\App\\data\\", "C:\\App\\x", "C:\\App\\data", "C:\\App\\x\\"}));
  EXPECT_EQ(Names(regs), (std::vector<std::string>{"R\\HKEY_CURRENT_USER\\K\\V|", "R\\HKEY_CURRENT_USER\\K|V"}));
}

TEST(LogMerge, AnEarlierUninstallerElsewhereAndItsLogBecomeFilesOfTheInstallation) {
  format::UninstallFileList files = std::vector<TUNS_FILE_DATA>{File("C:\\App\\app.exe")};
  std::vector<TUNS_REG_DATA> regs;
  MergeEarlierLog(Version1(), "C:\\App\\uninst\\卸载 示例.exe", files, regs);
  const std::vector<std::string> paths = Paths(files);
  ASSERT_EQ(paths.size(), 9u);
  EXPECT_EQ(paths[6], "C:\\App\\卸载 示例.exe");
  EXPECT_EQ(paths[7], "C:\\App\\卸载 示例.log");
  EXPECT_EQ(paths[8], "C:\\App\\app.exe");

  // In the same place (letter case aside), the new uninstaller and log take the old ones' place.
  format::UninstallFileList same = std::vector<TUNS_FILE_DATA>{File("C:\\App\\app.exe")};
  MergeEarlierLog(Version1(), "c:\\app\\卸载 示例.EXE", same, regs);
  EXPECT_EQ(same.size(), 7u);
}

TEST(LogMerge, AnEarlierLogIsReadWithTheUninstallersReaderAndRefusedWhenDamagedOrAnotherProducts) {
  format::UninstallLog log = Version1().Log;
  const format::Bytes good = format::WriteUninstallLog(log);
  std::string problem;
  ASSERT_TRUE(ReadEarlierLog(format::ByteView(good), "key-1", problem)) << problem;

  EXPECT_FALSE(ReadEarlierLog(format::ByteView(good), "KEY-2", problem));
  EXPECT_NE(problem.find("KEY-1"), std::string::npos) << problem;

  struct Case {
    const char* what;
    format::Bytes bytes;
  } cases[] = {
      {"truncated", format::Bytes(good.begin(), good.begin() + good.size() - 3)},
      {"empty", format::Bytes()},
      {"a flipped body byte", good},
  };
  cases[2].bytes[good.size() - 4] ^= 0x40;
  for (const Case& c : cases) {
    problem.clear();
    EXPECT_FALSE(ReadEarlierLog(format::ByteView(c.bytes), "KEY-1", problem)) << c.what;
    EXPECT_EQ(problem.rfind("已损坏：", 0), 0u) << c.what << ": " << problem;
  }
}

TEST(LogMerge, TheUninstallerAndItsLogFromTheEntrysCommand) {
  const struct {
    const char* command;
    const char* program;
    const char* log;
  } cases[] = {
      {"\"C:\\Program Files\\示例\\卸载 示例.exe\"", "C:\\Program Files\\示例\\卸载 示例.exe",
       "C:\\Program Files\\示例\\卸载 示例.log"},
      {"  C:\\App\\uninst.exe  ", "C:\\App\\uninst.exe", "C:\\App\\uninst.log"},
      {"\"C:\\A.B\\u\" /S", "C:\\A.B\\u", "C:\\A.B\\u.log"},
      // "表" is B1 ED, "誠" D5 5C: a second byte "\" leaves the name whole.
      {"C:\\誠\\表.exe", "C:\\誠\\表.exe", "C:\\誠\\表.log"},
      {"\"C:\\unterminated", "", ""},
      {"   ", "", ""},
  };
  for (const auto& c : cases) {
    const std::string program = UninstallerOfCommand(c.command);
    EXPECT_EQ(program, c.program) << c.command;
    if (!program.empty()) {
      EXPECT_EQ(LogBesideUninstaller(program), c.log) << c.command;
    }
  }
}

}  // namespace
