// pkgtool and setup share no code, so the exit codes a winget manifest maps are held against the
// table setup shows for "/?": every code it documents but 0, each once.
// Chinese literals here are GBK at run time.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WingetManifest.h"
#include "engine/SetupCommandLine.h"

TEST(WingetReturnCodes, AreTheCodesSetupDocumentsButZero) {
  const std::string help = SetupSwitchesHelp();
  const std::size_t table = help.find("退出代码：");
  ASSERT_NE(table, std::string::npos);
  std::set<int> documented;
  for (std::size_t line = help.find("\r\n", table); line != std::string::npos; line = help.find("\r\n", line + 2)) {
    const int code = std::atoi(help.c_str() + line + 2);
    if (code != 0) documented.insert(code);
  }
  std::set<int> mapped;
  for (const pkgtool::WingetReturnCode& code : pkgtool::WingetReturnCodes()) {
    EXPECT_TRUE(mapped.insert(code.Code).second) << code.Code << " twice";
  }
  EXPECT_EQ(mapped, documented);
  EXPECT_EQ(documented.count(3010), 1u);
  EXPECT_EQ(documented.count(1618), 1u);
}
