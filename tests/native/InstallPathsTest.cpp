// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "settings/InstallPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

std::map<std::string, std::string> kEnv = {
    {"PROGRAMFILES", "C:\\Program Files"}, {"WINDIR", "C:\\windows"},       {"APPDATA", "C:\\users\\u\\AppData"},
    {"ALLUSERSPROFILE", "C:\\ProgramData"}, {"TEMP", "C:\\users\\u\\Temp"}, {"USERPROFILE", "C:\\users\\u"},
    {"SYSTEMDRIVE", "C:"},
};
std::string Env(const std::string& name) { return kEnv.count(name) ? kEnv[name] : std::string(); }

TEST(ResolveFolderSpec, EachRule) {
  struct Case {
    std::string spec, expected;
  } cases[] = {
      {"操作系统\\默认安装文件夹\\bin", "D:\\我的程序\\bin"},
      {"操作系统\\默认安装文件夹", "D:\\我的程序"},
      {"操作系统\\Program Files\\App", "C:\\Program Files\\App"},
      {"操作系统\\PROGRAM FILES\\X", "C:\\Program Files\\X"},
      {"操作系统\\WindowsApps", "C:\\windows\\Apps"},
      {"操作系统\\Documents and Settings\\登录用户\\Local Settings\\Application Data\\V", "C:\\users\\u\\AppData\\V"},
      {"操作系统\\Documents and Settings\\All Users\\S", "C:\\ProgramData\\S"},
      {"指定安装位置\\D:\\Program Files\\App", "D:\\Program Files\\App"},
      {"指定安装位置\\", ""},
      {"操作系统\\Documents and Settings\\登录用户\\Local Settings\\Temp\\t", "C:\\users\\u\\Temp\\t"},
      // Rule 8 applies, and rule 9 is not applied to its result.
      {"操作系统\\Documents and Settings\\登录用户\\My Documents", "C:\\users\\u\\My Documents"},
      {"操作系统\\Boot", "C:\\Boot"},
      {"操作系统", "C:"},
      {"E:\\Elsewhere", "E:\\Elsewhere"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFolderSpec(c.spec, "D:\\我的程序\\", Env), c.expected) << c.spec;
  // An unset variable gives an empty base.
  EXPECT_EQ(ResolveFolderSpec("操作系统\\Windows\\x", "", [](const std::string&) { return std::string(); }), "\\x");
}

TEST(ReplaceListTarget, FollowsTheInstalledFileAndNormalisesTheList) {
  EXPECT_EQ(ReplaceListTarget("E:\\SRC\\APP.EXE", "D:\\Program Files\\app.exe", "运行,E:\\src\\app.exe"),
            "运行,\"D:\\Program Files\\app.exe\"");
  EXPECT_EQ(ReplaceListTarget("X:\\other.exe", "D:\\new.exe", "运行 程序,E:\\a.exe"), "运行,程序,E:\\a.exe");
  EXPECT_EQ(ReplaceListTarget("X", "Y", "only"), "only");
  EXPECT_EQ(ReplaceListTarget("X", "Y", ""), "");
}

// The records' build-time paths and destinations, in list order, that the two followers below
// are held against: the same path twice, a destination that is a later record's build-time path,
// paths in other letter case.
const std::pair<std::string, std::string> kRecords[] = {
    {"E:\\src\\a.exe", "D:\\App\\a.exe"},   {"E:\\src\\b.txt", "D:\\App\\b.txt"},
    {"E:\\src\\a.exe", "D:\\Other\\a.exe"}, {"D:\\App\\b.txt", "D:\\Moved\\b.txt"},
    {"E:\\SRC\\C.EXE", "D:\\App\\c.exe"},   {"E:\\src\\c.exe", "D:\\Program Files\\c.exe"},
};

TEST(TListTarget, EndsWhereReplaceListTargetForEveryRecordEnds) {
  const std::string values[] = {
      "运行,E:\\src\\a.exe", "运行 程序,E:\\src\\b.txt",  "\"打开 说明\",E:\\src\\c.exe,more",
      "运行,\"E:\\src\\a.exe\"", "only",                 "",
      "运行,,E:\\src\\a.exe",  "运行,E:\\elsewhere.exe", " 运行 , E:\\src\\b.txt ",
  };
  for (const std::string& value : values) {
    std::string expected = value;
    TListTarget follower(value);
    for (const auto& [old, destination] : kRecords) {
      expected = ReplaceListTarget(old, destination, expected);
      follower.Follow(old, destination);
      EXPECT_EQ(follower.Value(), expected) << value << " after " << old;
    }
  }
}

TEST(TShortcutTargets, FollowRecordAfterRecordAsALookAtEveryShortcutWould) {
  auto shortcut = [](std::string target, std::string icon) {
    TCOMPILE_SHOTCUT_DATA made;
    made.Target = std::move(target);
    made.IconFile = std::move(icon);
    return made;
  };
  const std::vector<TCOMPILE_SHOTCUT_DATA> start = {
      shortcut("E:\\src\\a.exe", ""),          shortcut("E:\\src\\a.exe", "E:\\src\\b.txt"),
      shortcut("E:\\src\\b.txt", "E:\\src\\a.exe"), shortcut("e:\\src\\a.exe", ""),
      shortcut("http://example.com/", ""),       shortcut("", ""),
      shortcut("E:\\src\\c.exe", "E:\\SRC\\C.EXE"),
  };
  std::vector<TCOMPILE_SHOTCUT_DATA> expected = start;
  std::vector<TCOMPILE_SHOTCUT_DATA> followed = start;
  TShortcutTargets follower(followed);
  for (const auto& [old, destination] : kRecords) {
    for (TCOMPILE_SHOTCUT_DATA& s : expected) {
      if (s.Target == old) s.Target = destination;
      if (!s.IconFile.empty() && s.IconFile == old) s.IconFile = destination;
    }
    follower.Follow(old, destination);
    for (std::size_t i = 0; i < start.size(); ++i) {
      EXPECT_EQ(followed[i].Target, expected[i].Target) << "shortcut " << i << " after " << old;
      EXPECT_EQ(followed[i].IconFile, expected[i].IconFile) << "shortcut " << i << " after " << old;
    }
  }
  // The first record's destination went into the shortcuts; the second record of that path
  // found none left; b.txt's shortcut went on to the record that names b.txt's destination.
  EXPECT_EQ(followed[0].Target, "D:\\App\\a.exe");
  EXPECT_EQ(followed[2].Target, "D:\\Moved\\b.txt");
  EXPECT_EQ(followed[3].Target, "e:\\src\\a.exe");
}

TEST(ExpandRegText, ReplacesOnlyTheFirstOccurrenceOfTheFirstPlaceholder) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"[安装文件夹]\\app.exe", "D:\\App\\app.exe"},
      {"[安装文件夹];[安装文件夹]", "D:\\App;[安装文件夹]"},
      {"[windwos]\\system32", "C:\\windows\\system32"},
      {"[Windwos] [安装文件夹]", "[Windwos] D:\\App"},
      {"nothing", "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandRegText(c.text, "D:\\App", "C:\\windows\\"), c.expected) << c.text;
  EXPECT_EQ(ReplaceFirst("aXbx", "x", "Y"), "aYbx");
}

TEST(HexText, DigitsByPosition) {
  struct Case {
    std::string text;
    std::uint64_t value;
  } cases[] = {{"FF", 255}, {"0x10", 16}, {"", 0}, {"FFFFFFFFF", 0xFFFFFFFFFull}, {"ff", 255}, {"1G", 16}};
  for (const Case& c : cases) EXPECT_EQ(HexToInt64(c.text), c.value) << c.text;
  EXPECT_EQ(static_cast<std::uint32_t>(HexToInt64("FFFFFFFFF")), 4294967295u);
  EXPECT_EQ(HexToBytes("ABC"), (std::vector<std::uint8_t>{0xAB, 0xC0}));
  EXPECT_EQ(HexToBytes("00ff10"), (std::vector<std::uint8_t>{0x00, 0xFF, 0x10}));
  EXPECT_TRUE(HexToBytes("").empty());
}

TEST(InstallRules, MsiExtensionAndOSFilter) {
  EXPECT_TRUE(IsMsiPackage("C:\\a\\SETUP.MSI"));
  EXPECT_FALSE(IsMsiPackage("C:\\a.msi\\setup.exe"));
  EXPECT_FALSE(IsMsiPackage("C:\\a\\setup"));
  struct Case {
    std::string filter;
    bool accepted;
  } cases[] = {{"", true}, {"5.1", true}, {"5.0,5.1,6.0", true}, {"XP5.1", true}, {"6.1", false}, {"xp5.1", true}};
  for (const Case& c : cases) EXPECT_EQ(MatchesOSFilter(c.filter, "5.1"), c.accepted) << c.filter;
}

TEST(ToDosDateTime, HalvesSecondsAndRefusesWhatDosCannotHold) {
  // 2023-03-15 10:00:01 is day 45000 + 10h 1s.
  TDosDateTime t;
  ASSERT_TRUE(ToDosDateTime(45000.0 + (10 * 3600 + 1) / 86400.0, t));
  EXPECT_EQ(t.Year, 2023);
  EXPECT_EQ(t.Month, 3);
  EXPECT_EQ(t.Day, 15);
  EXPECT_EQ(t.Hour, 10);
  EXPECT_EQ(t.Minute, 0);
  EXPECT_EQ(t.Second, 0);
  ASSERT_TRUE(ToDosDateTime(29221.0 + 59.0 / 86400.0, t));  // 1980-01-01 00:00:59
  EXPECT_EQ(t.Year, 1980);
  EXPECT_EQ(t.Second, 58);
  ASSERT_TRUE(ToDosDateTime(36585.999999999, t));  // rounds up to the next midnight: 2000-03-01
  EXPECT_EQ(t.Month, 3);
  EXPECT_EQ(t.Day, 1);
  EXPECT_EQ(t.Hour, 0);
  EXPECT_FALSE(ToDosDateTime(-1.0, t));
  EXPECT_FALSE(ToDosDateTime(20000.0, t));
  EXPECT_FALSE(ToDosDateTime(std::nan(""), t));
}

}  // namespace
