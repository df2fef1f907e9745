// The uninstaller's pure rules: the order of removal, where registry entries live, path rules,
// the command line, the texts.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "RemovalPlan.h"
#include "UninstallTexts.h"
#include "format/FormatError.h"
#include "text/CommaList.h"
#include "win32/GbkWide.h"

namespace {

format::TUNS_FILE_DATA File(const std::string& path) { return {path, 0, 0}; }
format::TUNS_FILE_DATA Folder(const std::string& path) { return {path, 1, 0}; }

// "表" is B1 ED; "\" as a second byte: "誠" is D5 5C.
const std::string kTrail5C = "\xD5\x5C";

}  // namespace

TEST(UninstallRemovalPlan, ReversesTheRecordedOrderAndPutsInnerFoldersFirst) {
  format::UninstallLog log;
  // As the installer records: folders outermost first, each before what is inside it; a second
  // tree later; a folder recorded twice (in other letter case).
  log.Files = {Folder("C:\\App"),          Folder("C:\\App\\Data"),        File("C:\\App\\a.exe"),
               File("C:\\App\\Data\\b.dat"), Folder("C:\\Links\\Other"), Folder("C:\\App\\Data\\Deep\\Er"),
               File("C:\\Links\\a.lnk"),   Folder("c:\\app\\data")};
  // Two installations' entries, as an upgrade merges them: the later one's keys come after the
  // earlier one's values, and still go only after them; inner keys before outer ones.
  log.Regs = {{"R\\HKEY_CURRENT_USER\\K", ""},  {"R\\HKEY_CURRENT_USER\\K\\Sub", ""},
              {"R\\HKEY_CURRENT_USER\\K", "old"}, {"R\\HKEY_CURRENT_USER\\K", ""},
              {"R\\HKEY_CURRENT_USER\\K", "v"}};
  const TRemovalPlan plan = PlanRemoval(log, {{"C:\\App"}, {"C:\\Links"}, "C:\\App\\u.exe"});
  ASSERT_EQ(plan.Files.size(), 3u);
  EXPECT_EQ(plan.Files[0].FileName, "C:\\Links\\a.lnk");
  EXPECT_EQ(plan.Files[2].FileName, "C:\\App\\a.exe");
  std::vector<std::string> regs;
  for (const format::TUNS_REG_DATA& reg : plan.Regs) regs.push_back(reg.KeyPath.substr(20) + "|" + reg.ValueName);
  EXPECT_EQ(regs, (std::vector<std::string>{"K|v", "K|old", "K\\Sub|", "K|", "K|"}));
  EXPECT_EQ(plan.Folders,
            (std::vector<std::string>{"C:\\App\\Data\\Deep\\Er", "c:\\app\\data", "C:\\Links\\Other", "C:\\App"}));
  EXPECT_TRUE(plan.Refused.empty());
}

TEST(UninstallRemovalPlan, AnUnknownKindMakesTheLogDamaged) {
  format::UninstallLog log;
  log.Files = {File("C:\\a"), {"C:\\b", 7, 0}};
  try {
    PlanRemoval(log, {{"C:\\"}, {}, ""});
    FAIL() << "accepted";
  } catch (const format::FormatError& error) {
    EXPECT_NE(std::string(error.what()).find("file entry 1: Kind: 7"), std::string::npos) << error.what();
  }
}

TEST(UninstallRemovalPlan, LocatesKeysAsTheInstallerWroteThem) {
  const struct {
    const char* keyPath;
    const char* root;
    const char* subkey;
  } cases[] = {
      {"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例\\产品", "HKEY_LOCAL_MACHINE", "SOFTWARE\\示例\\产品"},
      {"我的电脑\\hkey_current_user\\Software\\A\\", "hkey_current_user", "Software\\A"},
      {"我的电脑\\HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE"},
      {"我的电脑\\HKEY_LOCAL_MACHINE\\", "HKEY_LOCAL_MACHINE", ""},
      {"我的电脑\\Nowhere\\Software\\B", "Nowhere", "Software\\B"},
  };
  for (const auto& c : cases) {
    const TRegLocation location = LocateKey(c.keyPath);
    EXPECT_EQ(location.RootName, c.root) << c.keyPath;
    EXPECT_EQ(location.Subkey, c.subkey) << c.keyPath;
  }
}

TEST(UninstallRemovalPlan, PathRules) {
  const struct {
    std::string path;
    bool full;
  } paths[] = {
      {"C:\\App\\a.exe", true}, {"c:\\x", true},          {"\\\\server\\share\\a", true}, {"a.exe", false},
      {"App\\a.exe", false},    {"C:a.exe", false},       {"C:\\", false},                {"\\App\\a", false},
      {"\\\\server", false},    {"C:\\App\\*.exe", false}, {"C:\\App\\a?.exe", false},    {"", false},
  };
  for (const auto& c : paths) EXPECT_EQ(IsFullPath(c.path), c.full) << c.path;

  const struct {
    std::string path, folder;
    bool inside;
  } inside[] = {
      {"C:\\App\\a.exe", "C:\\App", true},
      {"C:\\App\\Sub\\a.exe", "c:\\app", true},
      {"C:\\App\\a.exe", "C:\\App\\", true},
      {"C:\\Application\\a.exe", "C:\\App", false},
      {"C:\\App", "C:\\App", false},
      // The folder's name ends in the first byte of a Chinese character whose second byte is "\".
      {"C:\\A" + kTrail5C + "b.exe", "C:\\A\xD5", false},
      {"C:\\A" + kTrail5C + "\\b.exe", "C:\\A" + kTrail5C, true},
  };
  for (const auto& c : inside) EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;

  EXPECT_EQ(LogPathFor("C:\\App\\卸载 示例 2.5.exe"), "C:\\App\\卸载 示例 2.5.log");
  EXPECT_EQ(LogPathFor("C:\\App.d\\uninstall"), "C:\\App.d\\uninstall.log");
  EXPECT_EQ(LogPathFor("C:\\A" + kTrail5C + ".exe"), "C:\\A" + kTrail5C + ".log");
}

TEST(UninstallCommandLine, Switches) {
  EXPECT_FALSE(ParseCommandLine({}).Silent);
  EXPECT_TRUE(ParseCommandLine({"/S"}).Silent);
  EXPECT_TRUE(ParseCommandLine({"/s"}).Silent);
  const TCommandLine wrong = ParseCommandLine({"/S", "/X"});
  EXPECT_TRUE(wrong.Silent);
  EXPECT_EQ(wrong.Wrong, "/X");
  EXPECT_EQ(ParseCommandLine({"/finish-removal", "12"}).Wrong, "/finish-removal");
  EXPECT_EQ(ParseCommandLine({"/finish-removal", "x", "C:\\a.exe"}).Wrong, "/finish-removal");
  EXPECT_FALSE(ParseCommandLine({"/finish-removal", "x", "C:\\a.exe"}).Finishing);
}

// The finishing copy's arguments come back from CommandLineToArgvW exactly as they were given.
TEST(UninstallCommandLine, FinishingArgumentsSurviveWindowsSplitting) {
  const std::string program = "C:\\Program Files\\示例 软件\\卸载 示例.exe";
  const std::vector<std::string> folders = {"C:\\Program Files\\示例 软件\\数据", "C:\\A" + kTrail5C, "C:\\",
                                            "C:\\with \"quote\\"};
  const std::string line = "\"C:\\t\\u.exe\" " + FinishingArguments(18446744073709551615ull, program, folders);
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(wintext::ToWide(line).c_str(), &count);
  ASSERT_NE(words, nullptr);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(wintext::ToGbk(words[i]));
  LocalFree(words);
  const TCommandLine parsed = ParseCommandLine(arguments);
  EXPECT_TRUE(parsed.Finishing);
  EXPECT_TRUE(parsed.Silent);
  EXPECT_EQ(parsed.OriginalProcess, 18446744073709551615ull);
  EXPECT_EQ(parsed.Program, program);
  EXPECT_EQ(parsed.Folders, folders);
}

TEST(UninstallTexts, LogTextsReplaceTheBuiltInOnes) {
  const TUninstallTexts builtIn("", "示例");
  EXPECT_EQ(builtIn.Question(), "您确实要从电脑中完全移除“示例”及其所有组件吗？");
  EXPECT_EQ(builtIn.Caption(), "“示例”卸载程序");
  // As the installer saves them: a comma list, quoted where an item holds a blank or a comma.
  const TUninstallTexts fromLog(WriteCommaList({"001=Welcome", "068=Remove %s, really?", "069=", "071=%S Uninstall"}),
                                "示例");
  EXPECT_EQ(fromLog.Question(), "Remove 示例, really?");
  EXPECT_EQ(fromLog.Done(), "“示例”已成功地从您的电脑中移除。");  // an empty text says nothing
  EXPECT_EQ(fromLog.ItemsStayed(), "“示例”已从您的电脑中移除，但下列项目未能删除，您可以手动删除它们：");
  EXPECT_EQ(fromLog.Caption(), "示例 Uninstall");
}
