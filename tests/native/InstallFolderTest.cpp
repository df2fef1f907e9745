// The install folder in the one form Windows names it by. Chinese literals are GBK at run time.
#include "text/InstallFolder.h"

#include <gtest/gtest.h>

namespace {

// A Chinese character whose second byte is a backslash (0x5C), and one whose second byte is a bar.
const std::string kBackslashChar = "\x95\x5C";
const std::string kBarChar = "\xB1\x7C";

TEST(CanonicalInstallFolder, GivesTheFolderWindowsWouldName) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"C:\\Program Files\\App", "C:\\Program Files\\App"},
      {"C:\\media\\..\\A2", "C:\\A2"},
      {"C:\\A3.", "C:\\A3"},
      {"C:\\A4\\\\x", "C:\\A4\\x"},
      {"C:\\A8\\.\\y", "C:\\A8\\y"},
      {"C:\\A1/sub", "C:\\A1\\sub"},
      {"C://A5//x/", "C:\\A5\\x"},
      {"C:/", "C:\\"},
      {"C:\\A6 \\b. .\\c", "C:\\A6\\b\\c"},  // trailing dots and blanks on every piece
      {"C:\\A7\\...\\ \\z", "C:\\A7\\z"},    // pieces left empty go
      {"C:\\a\\b\\..\\..\\c", "C:\\c"},
      {"C:\\..\\..\\Windows", "C:\\Windows"},  // never above the root
      {"C:\\", "C:\\"},
      {"C:\\App\\", "C:\\App"},
      {"c:\\app", "C:\\app"},
      {"C:\\ leading", "C:\\ leading"},  // a leading blank is part of a name
      {"C:\\其他 目录\\App", "C:\\其他 目录\\App"},
      {"C:\\" + kBackslashChar + "\\x", "C:\\" + kBackslashChar + "\\x"},
      {"C:\\a" + kBackslashChar + "b\\..\\c", "C:\\c"},  // the character is one piece with its neighbours
      {"C:\\" + kBackslashChar + ".", "C:\\" + kBackslashChar},
      {"C:\\" + kBarChar + "\\" + kBackslashChar + kBackslashChar, "C:\\" + kBarChar + "\\" + kBackslashChar + kBackslashChar},
      {"\\\\server\\share\\App", "\\\\server\\share\\App"},
      {"\\\\server\\share\\..\\App", "\\\\server\\share\\App"},
      {"//server/share/App/", "\\\\server\\share\\App"},
      {"\\\\server\\share", "\\\\server\\share"},
  };
  for (const Case& c : cases) {
    const TInstallFolder folder = CanonicalInstallFolder(c.text);
    EXPECT_EQ(folder.Folder, c.expected) << c.text;
    EXPECT_EQ(folder.Problem, "") << c.text;
    EXPECT_TRUE(folder.Rooted) << c.text;
    // Canonical text stays as it is.
    EXPECT_EQ(CanonicalInstallFolder(folder.Folder).Folder, folder.Folder) << c.text;
  }
}

TEST(CanonicalInstallFolder, RefusesTextThatIsNoFullPathOrHoldsWhatNoNameMay) {
  struct Case {
    std::string text, problemHolds;
  } cases[] = {
      {"", "不是完整的文件夹路径"},
      {"C", "不是完整的文件夹路径"},
      {"C:", "不是完整的文件夹路径"},
      {"C:App", "不是完整的文件夹路径"},
      {"App\\sub", "不是完整的文件夹路径"},
      {"\\App", "不是完整的文件夹路径"},
      {"1:\\App", "不是完整的文件夹路径"},
      {"\\\\server", "不是完整的文件夹路径"},
      {"\\\\server\\\\share", "不是完整的文件夹路径"},
      {"C:\\a<b", "“a<b”"},
      {"C:\\a>b", "“a>b”"},
      {"C:\\a|b", "“a|b”"},
      {"C:\\a*", "“a*”"},
      {"C:\\a?", "“a?”"},
      {"C:\\a\"b", "“a\"b”"},
      {"C:\\a:b", "“a:b”"},
      {"C:\\x\\C:\\y", "“C:”"},
      {"C:\\a\tb", "控制字符"},
      {"C:\\CON\\App", "设备名"},
      {"C:\\App\\nul.txt", "设备名"},
      {"C:\\App\\COM1", "设备名"},
      {"\\\\?\\C:\\App", "“?”"},
      {"\\\\.\\C:\\App", "“.”"},
  };
  for (const Case& c : cases) {
    const TInstallFolder folder = CanonicalInstallFolder(c.text);
    EXPECT_EQ(folder.Folder, "") << c.text;
    // Text without a root is no folder yet (typing "C:\\App" passes "C:"); the rest is a wrong one.
    EXPECT_EQ(folder.Rooted, c.problemHolds != "不是完整的文件夹路径") << c.text;
    EXPECT_NE(folder.Problem.find(c.problemHolds), std::string::npos) << c.text << ": " << folder.Problem;
    EXPECT_NE(folder.Problem.find("“" + c.text + "”"), std::string::npos) << folder.Problem;
  }
}

}  // namespace
