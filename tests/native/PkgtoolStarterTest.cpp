// `pkgtool new`: the starter manifest loads as it is, its shortcuts start the program its folder
// entry packs, and an existing manifest is never overwritten.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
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
  // The names try the choice of the main program: a.EXE must be found despite its capitals and
  // come before b.exe, and sub/0.exe, which would sort first of all, must not count because it
  // lies a level down.
  for (const char* name : {"dist/b.exe", "dist/a.EXE", "dist/sub/0.exe", "dist/readme.txt"}) {
    pkgtool_test::WriteText(folder / name, name);
  }
  pkgtool::StarterOptions options;
  options.Folder = folder / "dist";
  options.Output = folder / "app.json";
  options.Name = "示例 产品";
  const pkgtool::StarterReport report = pkgtool::WriteStarterManifest(options);
  EXPECT_EQ(report.MainProgram, "a.EXE");  // the first .exe at the top, by name
  EXPECT_EQ(report.Files, 4u);
  // Just sub is counted; dist itself is not.
  EXPECT_EQ(report.Folders, 1u);
  EXPECT_EQ(report.Placeholders, 0u);
  EXPECT_TRUE(report.Warnings.empty());

  const pkgtool::BuildManifest manifest = pkgtool::LoadManifest(options.Output);
  // The streamed message is evaluated only when the expectation fails, so front() is not reached
  // while the list is empty.
  EXPECT_TRUE(manifest.Warnings.empty()) << manifest.Warnings.front();
  // The pattern is a random (version 4) UUID in capitals: the third group begins with 4 and the
  // fourth with 8, 9, A or B. regex_match has to cover the whole string, so braces around the key
  // would fail too.
  EXPECT_TRUE(std::regex_match(pkgtool::GbkToUtf8(manifest.Settings.Head.UninstallKey),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
  EXPECT_EQ(SettingValue(manifest, "产品名称"), "示例 产品");
  EXPECT_EQ(SettingValue(manifest, "卸载程序"), "启用");
  // The variable stays unexpanded in the loaded manifest.
  EXPECT_EQ(SettingValue(manifest, "默认安装路径"), "%PROGRAMFILES%\\%产品名称%");
  // An assertion that ends the test, because Shortcuts[0] is read below.
  ASSERT_EQ(manifest.Settings.Shortcuts.size(), 2u);
  int programs = 0;
  // Target and FileName are compared byte for byte, both still in GBK. The sum has to be exactly
  // 1: with 0 the shortcut would point at nothing, with 2 the target would be ambiguous.
  for (const auto& file : manifest.Settings.Files) programs += file.FileName == manifest.Settings.Shortcuts[0].Target;
  EXPECT_EQ(programs, 1) << "the shortcut's target is not the FileName of a packed file";
  EXPECT_EQ(pkgtool::GbkToUtf8(manifest.Settings.Shortcuts[0].Target), "dist\\a.EXE");
  // An upgrade replaces the application's files: every file carries the overwrite flag.
  for (const auto& file : manifest.Settings.Files) {
    if (file.FileType == format::file_type::kFile) {
      EXPECT_EQ(file.Flags, format::CFF_OVERWRITE) << file.FileName;
    }
  }
  for (const auto& entry : manifest.Settings.Infos) EXPECT_NE(entry.Kind, 3) << "a silent install lists no page";

  // The bytes are taken before the second call, since the exception alone would not show that the
  // file was left untouched; it could have been truncated before the error was raised.
  const format::Bytes before = pkgtool_test::ReadFile(options.Output);
  EXPECT_THROW(pkgtool::WriteStarterManifest(options), pkgtool::IoError);
  EXPECT_EQ(pkgtool_test::ReadFile(options.Output), before);
}

// With the wizard, the folder pages let the user change the folders, and what only the author
// knows (the publisher's site, the licence, the readme) stands as TODO: values that the build
// reports, each where it is, until they are filled in; filled in, it builds.
TEST(StarterManifest, WizardLeavesWhatOnlyTheAuthorKnowsToFillIn) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "dist");
  pkgtool_test::WriteText(folder / "dist/app.exe", "MZ");
  pkgtool::StarterOptions options;
  options.Folder = folder / "dist";
  options.Output = folder / "app.json";
  options.Wizard = true;
  // The schema file is not created here, as only its path matters: it is written relative to the
  // manifest's folder, so <scratch>/kit/manifest.schema.json beside <scratch>/app.json becomes
  // kit/manifest.schema.json.
  options.Schema = folder / "kit/manifest.schema.json";
  const pkgtool::StarterReport report = pkgtool::WriteStarterManifest(options);
  // Two setting values and two file sources, the same four that LoadManifest names below.
  EXPECT_EQ(report.Placeholders, 4u);

  // Parsed as plain JSON because LoadManifest refuses the file while placeholders stand in it. The
  // texts are therefore UTF-8 here, not GBK.
  nlohmann::json manifest = nlohmann::json::parse(pkgtool_test::ReadFile(options.Output));
  EXPECT_EQ(manifest["$schema"], "kit/manifest.schema.json");
  std::map<std::string, std::string> settings;
  std::vector<std::string> pages;
  for (const auto& entry : manifest["Settings"]) {
    // Entries of kind 3 are the wizard's pages and keep their order, which is compared below. The
    // others are keyed as "Section/Key", because a key by itself does not say which page it
    // belongs to.
    if (entry["Kind"] == 3) {
      pages.push_back(entry["Section"]);
    } else {
      settings[entry["Section"].get<std::string>() + "/" + entry["Key"].get<std::string>()] = entry["Value"];
    }
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"欢迎页面", "安装协议", "软件使用说明", "开始菜单文件夹", "安装文件夹", "附加任务", "确认安装",
                                             "安装进程", "安装结束"}));
  EXPECT_EQ(settings["安装文件夹/允许用户修改安装路径"], "是");
  EXPECT_EQ(settings["开始菜单文件夹/允许用户修改文件夹名称"], "是");
  // No name was given, so the label takes the folder's name, dist. The value is the quoted label,
  // a comma and the program's path.
  EXPECT_EQ(settings["安装结束/启动应用程序"], "\"运行 dist\",dist\\app.exe");

  // Caught by hand instead of with EXPECT_THROW, because the lines inside the error are examined.
  try {
    pkgtool::LoadManifest(options.Output);
    FAIL() << "the placeholders were accepted";
  } catch (const pkgtool::ManifestError& error) {
    std::vector<std::string> pointers;
    for (const std::string& line : error.Lines) {
      EXPECT_NE(line.find("a value left by pkgtool new to fill in"), std::string::npos) << line;
      // Cuts the JSON pointer out of the line. The search for ": /" plus 2 lands on the slash, and
      // the next ": " ends the pointer: "x: /Files/1/Source: a value" gives "/Files/1/Source".
      const std::size_t start = line.find(": /") + 2;
      pointers.push_back(line.substr(start, line.find(": ", start) - start));
    }
    // The indexes count from 0 in the written arrays, and the order of the reports is checked too.
    // The same four places are filled in below, so a change to the order of the starter's entries
    // has to be followed in both.
    EXPECT_EQ(pointers, (std::vector<std::string>{"/Settings/3/Value", "/Settings/5/Value", "/Files/1/Source", "/Files/2/Source"}));
  }

  // Filled in as the author would.
  pkgtool_test::WriteText(folder / "licence.txt", pkgtool::Utf8ToGbk("许可协议"));
  // Both texts go beside filled.json, as the sources set below are relative paths.
  pkgtool_test::WriteText(folder / "readme.txt", "read me");
  manifest["Settings"][3]["Value"] = "https://www.example.com/";
  manifest["Settings"][5]["Value"] = "https://www.example.com/";
  manifest["Files"][1]["Source"] = "licence.txt";
  manifest["Files"][2]["Source"] = "readme.txt";
  pkgtool_test::WriteText(folder / "filled.json", manifest.dump());
  const pkgtool::BuildManifest filled = pkgtool::LoadManifest(folder / "filled.json");
  EXPECT_TRUE(filled.Warnings.empty()) << filled.Warnings.front();
}

// --language: the pack is a language pack of the package, its language offered after 中文简体.
TEST(StarterManifest, LanguagePackIsOfferedBesideChinese) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "dist");
  pkgtool_test::WriteText(folder / "dist/app.exe", "MZ");
  std::filesystem::create_directories(folder / "kit/languages");
  // The pack is GBK text, and its [Language] section holds the name that options.Language gives
  // below.
  pkgtool_test::WriteText(folder / "kit/languages/English.ini", pkgtool::Utf8ToGbk("[Language]\r\n中文简体=中文简体\r\nEnglish=English\r\n"));
  pkgtool::StarterOptions options;
  options.Folder = folder / "dist";
  options.Output = folder / "app.json";
  options.LanguagePack = folder / "kit/languages/English.ini";
  options.Language = "English";
  pkgtool::WriteStarterManifest(options);
  const pkgtool::BuildManifest manifest = pkgtool::LoadManifest(options.Output);
  EXPECT_TRUE(manifest.Warnings.empty()) << manifest.Warnings.front();
  EXPECT_EQ(SettingValue(manifest, "多语言包"), "中文简体,English");
  int packs = 0;
  // Each comparison adds 0 or 1, so the program's own entry does not count.
  for (const auto& file : manifest.Settings.Files) packs += file.FileType == format::file_type::kLanguagePack;
  EXPECT_EQ(packs, 1);
}

// The one .exe lies a level down, so no main program is found. That is a warning and not an error:
// the manifest is still written and loads, just without shortcuts. The folder's name has Chinese
// characters and a blank, which must survive into the product name.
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
