// Names from packages: which ones Windows keeps as written, and free text made into such names.
#include "text/FileNames.h"

#include <gtest/gtest.h>

namespace {

// Chinese characters whose second byte is a backslash (0x5C) and a bar (0x7C).
const std::string kBackslashChar = "\x95\x5C";
const std::string kBarChar = "\xB1\x7C";

TEST(FileNameProblem, RefusesNamesWindowsWouldChangeOrReadAsSomethingElse) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"app.exe", true},
      {"说明.txt", true},
      {kBackslashChar + kBarChar + ".dll", true},
      {".hidden", true},
      {"console.txt", true},
      {"COM10", true},
      {"LPT0", true},
      {"", false},
      {".", false},
      {"..", false},
      {"app.", false},
      {"app ", false},
      {"a:b", false},
      {"a/b", false},
      {"a\\b", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
      {"CON", false},
      {"con.txt", false},
      {"Nul", false},
      {"aux .log", false},
      {"PRN.tar.gz", false},
      {"com1", false},
      {"LPT9.dat", false},
      {"CONOUT$", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameProblem(c.name).empty(), c.valid) << c.name;
}

TEST(MakeValidFileName, ReplacesForbiddenCharactersAndKeepsChineseWhole) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"示例软件", "示例软件"},
      {"卸载 B/S 管理系统", "卸载 B_S 管理系统"},
      {"A:B", "A_B"},
      {"what?", "what_"},
      {"a*\"<>|\\b", "a______b"},
      {"line\r\nbreak", "line__break"},
      {"Ltd.", "Ltd"},
      {"name. . ", "name"},
      {"...", "_"},
      {"", "_"},
      {"CON", "CON_"},
      {"nul.txt", "nul_.txt"},
      {kBackslashChar + kBarChar, kBackslashChar + kBarChar},
      // A lead byte at the very end stays; Windows shows it as it can.
      {"a\xB1", "a\xB1"},
  };
  for (const Case& c : cases) {
    const std::string made = MakeValidFileName(c.text);
    EXPECT_EQ(made, c.expected) << c.text;
    EXPECT_EQ(FileNameProblem(made), "") << c.text;
  }
}

TEST(MakeValidFolderPath, KeepsTheNestingAndMakesEachPieceValid) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"", ""},
      {"示例软件", "示例软件"},
      {"公司\\示例软件\\", "公司\\示例软件"},
      {"B/S 管理系统", "B_S 管理系统"},
      {"..\\..\\Startup", "_\\_\\Startup"},
      {"a\\\\b", "a\\b"},
      {"C:\\Windows", "C_\\Windows"},
      {"工具. \\CON", "工具\\CON_"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeValidFolderPath(c.text), c.expected) << c.text;
}

TEST(FileRecordNameProblem, NamePartsThatLeaveTheDestinationAreRefused) {
  struct Case {
    std::string fileName;
    unsigned type;
    bool valid;
  } cases[] = {
      {"D:\\build\\app.exe", 0, true},
      {"D:\\build\\../../windows/evil.txt", 0, true},  // its name part is evil.txt: it stays inside
      {"D:\\build\\..", 0, false},
      {"D:\\build\\sub/..", 0, false},
      {"D:\\build\\.", 0, false},
      {"D:\\build\\", 0, false},
      {"", 0, false},
      {"D:..", 0, false},
      {"D:\\build\\NUL", 0, false},
      {"D:\\build\\readme.txt.", 0, false},
      {"D:\\build\\a*.txt", 0, false},
      {"", 1, true},  // a folder record has no name
      {"D:\\build\\..", 1, false},
      {"C:\\img\\..", 2, false},
      {"C:\\lang\\..", 4, false},
      {"C:\\redist\\vc\\setup.exe", 3, true},
      {"C:\\setup.exe", 3, true},  // no folder above it: unpacked into the work folder itself
      {"C:\\redist\\..\\setup.exe", 3, false},
      {"C:\\redist/../setup.exe", 3, false},
      {"C:\\redist\\AUX\\setup.exe", 3, false},
      {"D:\\build\\..", 9, true},  // unknown types are never used by name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileRecordNameProblem(c.fileName, c.type).empty(), c.valid) << c.fileName << " type " << c.type;
  }
}

}  // namespace
