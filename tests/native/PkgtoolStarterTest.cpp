// `pkgtool new`: the starter manifest loads as it is, its shortcuts start the program its folder
// entry packs, and an existing manifest is never overwritten.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>

#include "GbkConversion.h"
#include "HostFiles.h"
#include "Manifest.h"
#include "PkgtoolTestSupport.h"
#include "StarterManifest.h"

using pkgtool_test::ScratchFolder;

namespace {

std::string SettingValue(const pkgtool::BuildManifest& manifest, const std::string& key) {
  for (const auto& entry : manifest.Settings.Infos) {
    if (entry.Key == pkgtool::Utf8ToGbk(key)) return pkgtool::GbkToUtf8(entry.Value);
  }
  return "<none>";
}

}  // namespace

TEST(StarterManifest, LoadsAsItIsWithShortcutsToTheFirstProgram) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "dist/sub");
  for (const char* name : {"dist/b.exe", "dist/a.EXE", "dist/sub/0.exe", "dist/readme.txt"}) {
    pkgtool_test::WriteText(folder / name, name);
  }
  pkgtool::StarterOptions options;
  options.Folder = folder / "dist";
  options.Output = folder / "app.json";
  options.Name = "示例 产品";
  options.Wizard = true;
  const pkgtool::StarterReport report = pkgtool::WriteStarterManifest(options);
  EXPECT_EQ(report.MainProgram, "a.EXE");  // the first .exe at the top, by name
  EXPECT_EQ(report.Files, 4u);
  EXPECT_EQ(report.Folders, 1u);
  EXPECT_TRUE(report.Warnings.empty());

  const pkgtool::BuildManifest manifest = pkgtool::LoadManifest(options.Output);
  EXPECT_TRUE(std::regex_match(pkgtool::GbkToUtf8(manifest.Settings.Head.UninstallKey),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
  EXPECT_EQ(SettingValue(manifest, "产品名称"), "示例 产品");
  EXPECT_EQ(SettingValue(manifest, "卸载程序"), "启用");
  EXPECT_EQ(SettingValue(manifest, "默认安装路径"), "%PROGRAMFILES%\\%产品名称%");
  ASSERT_EQ(manifest.Settings.Shortcuts.size(), 2u);
  int programs = 0;
  for (const auto& file : manifest.Settings.Files) programs += file.FileName == manifest.Settings.Shortcuts[0].Target;
  EXPECT_EQ(programs, 1) << "the shortcut's target is not the FileName of a packed file";
  EXPECT_EQ(pkgtool::GbkToUtf8(manifest.Settings.Shortcuts[0].Target), "dist\\a.EXE");
  int pages = 0;
  for (const auto& entry : manifest.Settings.Infos) pages += entry.Kind == 3;
  EXPECT_EQ(pages, 7);

  const format::Bytes before = pkgtool_test::ReadFile(options.Output);
  EXPECT_THROW(pkgtool::WriteStarterManifest(options), pkgtool::IoError);
  EXPECT_EQ(pkgtool_test::ReadFile(options.Output), before);
}

TEST(StarterManifest, FolderWithoutProgramGetsNoShortcuts) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "数据 文件夹/sub");
  pkgtool_test::WriteText(folder / "数据 文件夹/sub/x.exe", "not at the top");
  pkgtool::StarterOptions options;
  options.Folder = folder / "数据 文件夹";
  options.Output = folder / "data.json";
  const pkgtool::StarterReport report = pkgtool::WriteStarterManifest(options);
  EXPECT_EQ(report.ProductName, "数据 文件夹");  // the folder's name when none is given
  EXPECT_EQ(report.MainProgram, "");
  ASSERT_EQ(report.Warnings.size(), 1u);
  EXPECT_NE(report.Warnings[0].find("no .exe at the top"), std::string::npos);
  const pkgtool::BuildManifest manifest = pkgtool::LoadManifest(options.Output);
  EXPECT_TRUE(manifest.Settings.Shortcuts.empty());
  EXPECT_EQ(manifest.Settings.Files.size(), 2u);  // sub/ and sub/x.exe
}
