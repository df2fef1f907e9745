// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
// Pure rules of the wizard's pages: the root of a typed install folder, and the filling of a
// language pack's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/FolderRoot.h"
#include "settings/PackText.h"

namespace {

TEST(InstallFolderRoot, GivesTheDriveOrShareOrNothingYet) {
  struct Case {
    std::string path, root;
  } cases[] = {
      {"C:\\x", "C:\\"},
      {"c:\\", "C:\\"},
      {"D:\\程序\\应用", "D:\\"},
      {"\\\\srv\\share", "\\\\srv\\share\\"},
      {"\\\\srv\\share\\x", "\\\\srv\\share\\"},
      {"\\\\服务器\\共享\\应用", "\\\\服务器\\共享\\"},
      {"\\\\srv", ""},
      {"\\\\srv\\", ""},
      {"\\\\\\share", ""},
      {"C:", ""},
      {"C", ""},
      {"Cabc", ""},  // once read as drive C
      {"x\\y", ""},
      {"1:\\", ""},
      {"", ""},
      {"程序\\x", ""},  // a Chinese first character is no drive letter
  };
  for (const Case& c : cases) EXPECT_EQ(InstallFolderRoot(c.path), c.root) << c.path;
  // 乗 is 81 5C: a second byte that is a backslash never ends the server's name.
  EXPECT_EQ(InstallFolderRoot("\\\\乗srv\\share"), "\\\\乗srv\\share\\");
}

TEST(FormatPackText, FillsStringPlaceholdersAndNeverFails) {
  const std::vector<std::string> two = {"示例软件", "C:\\程序"};
  struct Case {
    const char* what;
    std::string pattern;
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {"in order", "  “%s”安装到“%s”文件夹中。", two, "  “示例软件”安装到“C:\\程序”文件夹中。"},
      {"upper-case S", "%S / %S", two, "示例软件 / C:\\程序"},
      {"indexed", "%1:s 里的 %0:s", two, "C:\\程序 里的 示例软件"},
      {"index then next", "%1:s %s", {"a", "b", "c"}, "b c"},
      {"too many placeholders", "%s %s %s!", two, "示例软件 C:\\程序 !"},
      {"too few placeholders", "只有%s", two, "只有示例软件"},
      {"other conversion", "%d 个 %s", two, "%d 个 示例软件"},
      {"percent sign", "100%% %s", two, "100% 示例软件"},
      {"trailing percent", "%s 50%", two, "示例软件 50%"},
      {"width right-aligned", "[%6s]", {"ab"}, "[    ab]"},
      {"width left-aligned", "[%-6s]", {"ab"}, "[ab    ]"},
      {"precision keeps whole characters", "[%.5s]", {"示例软件"}, "[示例]"},
      {"no arguments at all", "%s", {}, ""},
      {"GBK around", "安装%s完成", {"x"}, "安装x完成"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPackText(c.pattern, c.arguments), c.expected) << c.what;
}

}  // namespace
