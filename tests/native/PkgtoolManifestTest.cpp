// pkgtool's manifest reading, GBK conversion and file dates.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "FileDate.h"
#include "GbkConversion.h"
#include "Manifest.h"
#include "PkgtoolTestSupport.h"

using nlohmann::json;
using pkgtool_test::ScratchFolder;

TEST(GbkConversion, ConvertsChineseBothWays) {
  const std::string gbk = "\xB2\xE2\xCA\xD4\\a";  // 测试\a
  EXPECT_EQ(pkgtool::Utf8ToGbk("测试\\a"), gbk);
  EXPECT_EQ(pkgtool::GbkToUtf8(gbk), "测试\\a");
}

// Bytes that are not GBK survive a dump and a rebuild as escapes.
TEST(GbkConversion, InvalidBytesBecomeReversibleEscapes) {
  const struct {
    std::string gbk, utf8;
  } cases[] = {
      {"a\x80" "b", "a\\x{80}b"},
      {"\xFF", "\\x{FF}"},
      {"x\xB2", "x\\x{B2}"},                    // a lead byte at the very end
      {"\xB2\x7F", "\\x{B2}\x7F"},              // a lead byte before a byte that cannot follow it
      {"C:\\x{41}", "C:\\x{5C}x{41}"},          // real text that looks like an escape
      {"C:\\x64\\a", "C:\\x64\\a"},             // an ordinary backslash is left alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pkgtool::GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    EXPECT_EQ(pkgtool::Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
  }
}

TEST(GbkConversion, TextWithoutGbkFormIsAnError) {
  try {
    pkgtool::Utf8ToGbk("ok \xF0\x9F\x98\x80");  // an emoji
    FAIL();
  } catch (const pkgtool::TextError& error) {
    EXPECT_NE(std::string(error.what()).find("U+1F600"), std::string::npos) << error.what();
  }
}

// The second byte of 刓 (0x84 0x5C) is a backslash; it must not split the name.
TEST(GbkConversion, FileNamePartStepsOverWholeCharacters) {
  EXPECT_EQ(pkgtool::GbkFileNamePart("D:\\dir\\a\x84\x5C.txt"), "a\x84\x5C.txt");
  EXPECT_EQ(pkgtool::GbkFileNamePart("D:/dir/b.exe"), "b.exe");
  EXPECT_EQ(pkgtool::GbkFileNamePart("plain"), "plain");
  EXPECT_EQ(pkgtool::GbkFileNamePart("D:\\dir\\"), "");
}

TEST(FileDate, LocalDateTimeTextAndDayCount) {
  const struct {
    const char* text;
    double days;
  } cases[] = {
      {"1899-12-30T00:00:00", 0.0},
      {"1900-01-01T00:00:00", 2.0},
      {"2024-03-01T09:30:00", 45352 + 9.5 / 24},
      {"2000-02-29T18:00:00", 36585.75},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(pkgtool::ParseLocalDateTime(c.text).has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*pkgtool::ParseLocalDateTime(c.text), c.days) << c.text;
  }
  EXPECT_EQ(pkgtool::FormatLocalDateTime(45352 + 9.5 / 24).value_or(""), "2024-03-01T09:30:00");
  EXPECT_DOUBLE_EQ(*pkgtool::ParseLocalDateTime("2024-03-01"), 45352.0);
  EXPECT_DOUBLE_EQ(*pkgtool::ParseLocalDateTime("2024-03-01 09:30:00"), 45352 + 9.5 / 24);
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-03-01T24:00:00", "2024-3-1", "yesterday", "2024-03-01T09:30", "1899-12-29"}) {
    EXPECT_FALSE(pkgtool::ParseLocalDateTime(bad).has_value()) << bad;
  }
  EXPECT_FALSE(pkgtool::FormatLocalDateTime(-1.0).has_value());      // folders keep the number
  EXPECT_FALSE(pkgtool::FormatLocalDateTime(45352.123456789).has_value());  // not whole seconds
}

namespace {

json Uninstaller(const char* value) {
  return {{"Section", "Compile"}, {"Key", "卸载程序"}, {"Value", value}, {"Kind", 2}};
}

const char kAppDir[] = "操作系统\\默认安装文件夹";

// The uninstaller enabled, with the name and folder it needs.
void EnableUninstaller(json& manifest) {
  manifest["Settings"].push_back(Uninstaller("启用"));
  manifest["Settings"].push_back({{"Section", "Compile"}, {"Key", "卸载程序名称"}, {"Value", "卸载 %产品名称%"}, {"Kind", 2}});
  manifest["Settings"].push_back({{"Section", "Compile"}, {"Key", "卸载程序存放位置"}, {"Value", kAppDir}, {"Kind", 2}});
}

// A manifest with one file and one folder, its source beside it; `change` edits the JSON.
std::string ManifestError(const std::function<void(json&)>& change) {
  ScratchFolder folder;
  pkgtool_test::WriteText(folder / "a.txt", "data");
  json manifest = {
      {"UninstallKey", "K"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files",
       {{{"FileName", "C:\\b\\a.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "a.txt"}},
        {{"FileName", ""}, {"DestDir", "操作系统\\默认安装文件夹\\数据"}, {"FileType", 1}}}},
  };
  change(manifest);
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  try {
    pkgtool::LoadManifest(folder / "m.json");
  } catch (const pkgtool::ManifestError& error) {
    return error.what();
  }
  return "(accepted)";
}

}  // namespace

TEST(Manifest, ErrorsNameTheJsonPathOfTheCulprit) {
  const struct {
    const char* name;
    std::function<void(json&)> change;
    const char* message;
  } cases[] = {
      {"unknown field", [](json& m) { m["Files"][0]["Colour"] = 1; }, "/Files/0/Colour: unknown field"},
      {"unknown top-level field", [](json& m) { m["Setting"] = json::array(); }, "/Setting: unknown field"},
      {"missing source file", [](json& m) { m["Files"][0]["Source"] = "gone.txt"; }, "/Files/0/Source: the file"},
      {"file without source", [](json& m) { m["Files"][0].erase("Source"); }, "/Files/0/Source: missing"},
      {"folder with source", [](json& m) { m["Files"][1]["Source"] = "a.txt"; }, "/Files/1/Source: a folder"},
      {"flags out of range", [](json& m) { m["Files"][0]["Flags"] = 70000; }, "/Files/0/Flags: 70000 is out of range"},
      {"negative kind", [](json& m) { m["Settings"][0]["Kind"] = -1; },
       "/Settings/0/Kind: -1 is not one of the defined values: 0 general setting, 1 page setting, 2 build setting, "
       "3 page-list entry"},
      {"kind not a number", [](json& m) { m["Settings"][0]["Kind"] = "0"; },
       "/Settings/0/Kind: \"0\" is not one of the defined values"},
      {"settings kind 4", [](json& m) { m["Settings"][0]["Kind"] = 4; }, "/Settings/0/Kind: 4 is not one of"},
      {"file type 5", [](json& m) { m["Files"][0]["FileType"] = 5; },
       "/Files/0/FileType: 5 is not one of the defined values: 0 file, 1 folder, 2 support file, "},
      {"file type 1.5", [](json& m) { m["Files"][0]["FileType"] = 1.5; }, "/Files/0/FileType: 1.5 is not one of"},
      {"value type 3", [](json& m) { m["Registry"] = {{{"KeyPath", "k"}, {"ValueType", 3}}}; },
       "/Registry/0/ValueType: 3 is not one of the defined values: 0 string, "},
      {"shortcut kind 3", [](json& m) { m["Shortcuts"] = {{{"Name", "n"}, {"Kind", 3}}}; },
       "/Shortcuts/0/Kind: 3 is not one of the defined values: 0 link to a program, "},
      {"run phase 2", [](json& m) { m["Components"] = {{{"Name", "n"}, {"RunPhase", 2}}}; },
       "/Components/0/RunPhase: 2 is not one of the defined values: 0 before the files are copied, 1 after"},
      {"file without a name", [](json& m) { m["Files"][0]["FileName"] = ""; }, "/Files/0/FileName: a file needs a name"},
      {"file named by a folder", [](json& m) { m["Files"][0]["FileName"] = "C:\\b\\"; },
       "/Files/0/FileName: a file needs a name"},
      {"support file without a name", [](json& m) { m["Files"][0]["FileName"] = ""; m["Files"][0]["FileType"] = 2; },
       "/Files/0/FileName: a file needs a name"},
      {"uninstaller without key", [](json& m) { m.erase("UninstallKey"); m["Settings"].push_back(Uninstaller("启用")); },
       "/UninstallKey: missing: the uninstaller is enabled"},
      {"uninstaller with empty key, section in lower case",
       [](json& m) {
         m["UninstallKey"] = "";
         m["Settings"].push_back(Uninstaller("启用"));
         m["Settings"].back()["Section"] = "compile";
       },
       "/UninstallKey: missing"},
      {"key holding a backslash", [](json& m) { m["UninstallKey"] = "A\\B"; m["Settings"].push_back(Uninstaller("启用")); },
       "/UninstallKey: a name, not a path"},
      {"text without GBK form", [](json& m) { m["Settings"][0]["Value"] = "\xF0\x9F\x98\x80"; },
       "/Settings/0/Value: the character"},
      {"file size differs", [](json& m) { m["Files"][0]["FileSize"] = 5; }, "/Files/0/FileSize: 5 differs from the source's 4"},
      {"repeated FileNo", [](json& m) { m["Files"][0]["FileNo"] = 3; m["Files"][1]["FileNo"] = 3; },
       "/Files/1/FileNo: FileNo 3 is used by another file"},
      {"date text", [](json& m) { m["Files"][0]["FileDate"] = "tomorrow"; }, "/Files/0/FileDate: expected a day count"},
      {"method 3", [](json& m) { m["Trailer"] = {{"Method", 3}}; }, "/Trailer/Method: 3 is out of range"},
      {"lead-in length", [](json& m) { m["LeadIn"] = "00"; }, "/LeadIn: expected 32 hexadecimal digits"},
      {"uninstall key too long", [](json& m) { m["UninstallKey"] = std::string(256, 'k'); }, "/UninstallKey: longer"},
      {"records not an array", [](json& m) { m["Registry"] = json::object(); }, "/Registry: expected an array"},
      {"module missing", [](json& m) { m["Modules"] = {{"Player", "nowhere.dll"}}; }, "/Modules/Player: the file"},
  };
  for (const auto& c : cases) {
    const std::string error = ManifestError(c.change);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// The installer refuses to load a package with a record it cannot use by its name; pkgtool applies
// the installer's own rule (text/FileNames.h), so such a package is never built.
TEST(Manifest, RecordNamesTheInstallerRefusesAreErrorsNamingTheRecord) {
  for (const char* name : {"CON", "nul.txt", "COM1.log", "CONIN$", "a.txt.", "a.txt ", "a<b", ".."}) {
    const std::string error = ManifestError([&](json& m) { m["Files"][0]["FileName"] = std::string("C:\\b\\") + name; });
    EXPECT_NE(error.find("/Files/0/FileName: the installer refuses this record: 文件名“" + std::string(name) + "”不能使用："),
              std::string::npos)
        << name << ": " << error;
  }
  // The name part after a slash counts as the installer reads it; a support file in a folder of
  // its own (type 3) also names that folder.
  EXPECT_NE(ManifestError([](json& m) { m["Files"][0]["FileName"] = "C:\\b/aux"; }).find("/Files/0/FileName: the installer"),
            std::string::npos);
  EXPECT_NE(ManifestError([](json& m) {
              m["Files"][0]["FileName"] = "C:\\prn\\setup.exe";
              m["Files"][0]["FileType"] = 3;
            }).find("文件夹名“prn”不能使用"),
            std::string::npos);
  EXPECT_EQ(ManifestError([](json& m) { m["Files"][0]["FileName"] = "C:\\b\\console.txt"; }), "(accepted)");
}

TEST(Manifest, ComputesNumbersSizesAndDates) {
  ScratchFolder folder;
  pkgtool_test::WriteText(folder / "a.txt", "data");
  const json manifest = {
      {"UninstallKey", "K"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files",
       {{{"FileName", "C:\\a.txt"}, {"DestDir", kAppDir}, {"Source", "a.txt"}, {"FileDate", "2024-03-01T09:30:00"}, {"FileNo", 1}},
        {{"FileName", ""}, {"DestDir", kAppDir}, {"FileType", 1}},
        {{"FileName", "C:\\b.txt"}, {"DestDir", kAppDir}, {"Source", "a.txt"}, {"FileDate", 45000.25}}}},
      {"Head", {{"InfoCount", 99}, {"Reserved1", "保留"}}},  // computed head fields are ignored
  };
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  const pkgtool::BuildManifest loaded = pkgtool::LoadManifest(folder / "m.json");
  const auto& files = loaded.Settings.Files;
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].FileNo, 1u);
  EXPECT_EQ(files[1].FileNo, 2u);
  EXPECT_EQ(files[2].FileNo, 3u);
  EXPECT_EQ(files[0].FileSize, 4);
  EXPECT_EQ(files[1].FileSize, -1);
  EXPECT_EQ(files[1].FileDate, -1.0);
  EXPECT_DOUBLE_EQ(files[0].FileDate, 45352 + 9.5 / 24);
  EXPECT_EQ(files[2].FileDate, 45000.25);
  EXPECT_EQ(loaded.Settings.Head.Reserved1, "\xB1\xA3\xC1\xF4");
  EXPECT_EQ(loaded.Sources[0], folder.Path() / "a.txt");
  EXPECT_TRUE(loaded.Sources[1].empty());
}

// The key matters only where the installer writes the uninstall entry; a key made of Chinese
// text whose second byte is a backslash code is a name, not a path.
TEST(Manifest, UninstallKeyIsNeededOnlyWithTheUninstaller) {
  const struct {
    const char* name;
    std::function<void(json&)> change;
  } accepted[] = {
      {"no uninstaller setting", [](json& m) { m.erase("UninstallKey"); }},
      {"uninstaller disabled", [](json& m) { m.erase("UninstallKey"); m["Settings"].push_back(Uninstaller("否")); }},
      {"the first setting decides", [](json& m) {
         m.erase("UninstallKey");
         m["Settings"].push_back(Uninstaller("停用"));
         m["Settings"].push_back(Uninstaller("启用"));
       }},
      {"key with 刓 (second byte 0x5C)", [](json& m) { m["UninstallKey"] = "刓"; EnableUninstaller(m); }},
  };
  for (const auto& c : accepted) EXPECT_EQ(ManifestError(c.change), "(accepted)") << c.name;
}

namespace {

// The warnings of a manifest with one file record `file` (its source a.txt beside it).
std::vector<std::string> Warnings(const json& file, const std::function<void(const std::filesystem::path&)>& prepare = {}) {
  ScratchFolder folder;
  pkgtool_test::WriteText(folder / "a.txt", "data");
  std::filesystem::create_directories(folder / "dist");
  pkgtool_test::WriteText(folder / "dist" / "x.txt", "x");
  pkgtool_test::WriteText(folder / "dist" / "y.txt", "y");
  if (prepare) prepare(folder.Path());
  const json manifest = {{"Settings", pkgtool_test::InstallFolderSettings()}, {"Files", {file}}};
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  // Without the place ("m.json:1:2: warning: "), which the messages' own tests look at.
  std::vector<std::string> warnings = pkgtool::LoadManifest(folder / "m.json").Warnings;
  for (std::string& warning : warnings) warning = warning.substr(warning.find(": warning: ") + 11);
  return warnings;
}

void SetModificationTime(const std::filesystem::path& file, std::time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

}  // namespace

// The installer sets file dates from 1980 to 2107 only and leaves any other as it is written:
// the author hears of it while building.
TEST(Manifest, DatesTheInstallerCannotSetAreWarnedAbout) {
  const json file = {{"FileName", "C:\\a.txt"}, {"DestDir", kAppDir}, {"Source", "a.txt"}};
  const struct {
    json date;
    const char* warning;  // the start of the one warning, or "" for none
  } cases[] = {
      {"1980-01-01T00:00:00", ""},
      {"2107-12-31T23:59:59", ""},
      {45000.5, ""},
      {"1979-12-31T23:59:59", "/Files/0/FileDate: 1979-12-31T23:59:59 lies outside the years 1980 to 2107"},
      {"2108-01-01", "/Files/0/FileDate: 2108-01-01T00:00:00 lies outside"},
      {1e300, "/Files/0/FileDate: 1e+300 lies outside"},
      {-1.0, "/Files/0/FileDate: -1 lies outside"},
      {75971.9999999999, "/Files/0/FileDate: 75971.9999999999 lies outside"},  // rounds into 2108
  };
  for (const auto& c : cases) {
    json withDate = file;
    withDate["FileDate"] = c.date;
    const std::vector<std::string> warnings = Warnings(withDate);
    if (std::string(c.warning).empty()) {
      EXPECT_TRUE(warnings.empty()) << c.date.dump() << ": " << warnings.front();
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << c.date.dump();
    EXPECT_EQ(warnings[0].substr(0, std::strlen(c.warning)), c.warning);
  }
  // Support files and folders are never dated by the installer.
  EXPECT_TRUE(Warnings({{"FileName", "C:\\a.txt"}, {"Source", "a.txt"}, {"FileType", 2}, {"FileDate", 1.0}}).empty());
  EXPECT_TRUE(Warnings({{"FileName", ""}, {"DestDir", kAppDir}, {"FileType", 1}}).empty());

  // A source's own time, as from a build that stamps its files with 1970-01-01.
  const auto oldSources = [](const std::filesystem::path& folder) {
    for (const char* name : {"a.txt", "dist/x.txt", "dist/y.txt"}) SetModificationTime(folder / name, 0);
  };
  std::vector<std::string> warnings = Warnings(file, oldSources);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].substr(0, 40), "/Files/0/Source: the modification time o");
  // A folder entry warns once, counting the files.
  warnings = Warnings({{"Folder", "dist"}, {"DestDir", "操作系统\\默认安装文件夹"}}, oldSources);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/Files/0/Folder: the modification time of "), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("x.txt and 1 more lies outside the years 1980 to 2107"), std::string::npos) << warnings[0];
  EXPECT_TRUE(Warnings({{"Folder", "dist"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"FileDate", "2024-01-01"}}, oldSources).empty());
}

// Times before day 0 (1899-12-30) count the day back and the time of day forward, away from 0.
// (Files here cannot carry such times: the file system stops at 1901, so the count is checked
// directly.)
TEST(FileDate, DayCountsBeforeDayZero) {
  const struct {
    int year, month, day, hour;
    double days;
  } cases[] = {
      {1899, 12, 30, 0, 0.0},
      {1899, 12, 30, 6, 0.25},
      {1899, 12, 29, 18, -1.75},
      {1899, 12, 29, 0, -1.0},
      {1899, 12, 28, 6, -2.25},
      {1900, 1, 1, 12, 2.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(pkgtool::DayCount(c.year, c.month, c.day, c.hour, 0, 0), c.days)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":00";
  }
}
