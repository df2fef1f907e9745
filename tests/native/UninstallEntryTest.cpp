// The uninstall entry's values for deployment tools: what the list of installed programs, winget
// and the Settings app read beside the seven values the recorder always wrote.

#include <gtest/gtest.h>

#include <map>

#include "engine/UninstallEntry.h"

namespace {

std::map<std::string, TUninstallEntryValue> ByName(const std::vector<TUninstallEntryValue>& values) {
  std::map<std::string, TUninstallEntryValue> named;
  for (const TUninstallEntryValue& value : values) named.emplace(value.Name, value);
  return named;
}

}  // namespace

TEST(UninstallEntry, EstimatedSizeIsKibRoundedUpAndCappedAt32Bits) {
  struct Case {
    std::uint64_t bytes;
    std::uint32_t kib;
  } cases[] = {
      {0, 0}, {1, 1}, {1023, 1}, {1024, 1}, {1025, 2}, {10ull << 20, 10240},
      {0xFFFFFFFFull * 1024, 0xFFFFFFFFu}, {0xFFFFFFFFull * 1024 + 1, 0xFFFFFFFFu}, {~0ull, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(EstimatedSizeKiB(c.bytes), c.kib) << c.bytes;
}

TEST(UninstallEntry, ValuesNameTheFolderTheQuietRemovalAndTheDate) {
  const std::string uninstaller = "C:\\Program Files\\示例\\卸载 示例.exe";
  const auto values = ByName(DeploymentEntryValues({uninstaller, "C:\\Program Files\\示例", 5000, 2026, 3, 7}));
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values.at("InstallLocation").Text, "C:\\Program Files\\示例");
  EXPECT_FALSE(values.at("InstallLocation").IsNumber);
  EXPECT_EQ(values.at("QuietUninstallString").Text, "\"" + uninstaller + "\" /S");
  EXPECT_EQ(values.at("EstimatedSize").Number, 5u);
  EXPECT_TRUE(values.at("EstimatedSize").IsNumber);
  for (const char* name : {"NoModify", "NoRepair"}) {
    EXPECT_TRUE(values.at(name).IsNumber) << name;
    EXPECT_EQ(values.at(name).Number, 1u) << name;
  }
  EXPECT_EQ(values.at("InstallDate").Text, "20260307");

  // A path without blanks is quoted all the same.
  EXPECT_EQ(ByName(DeploymentEntryValues({"C:\\A\\u.exe", "C:\\A", 0, 2026, 12, 31})).at("QuietUninstallString").Text,
            "\"C:\\A\\u.exe\" /S");
}
