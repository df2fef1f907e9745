// Folder entries of the manifest: which records a folder of the build machine becomes, in which
// order, what is left out and reported, and builds that stay reproducible.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Dump.h"
#include "FolderEntry.h"
#include "GbkConversion.h"
#include "HostFiles.h"
#include "Manifest.h"
#include "PackageBuilder.h"
#include "PathPattern.h"
#include "PkgtoolTestSupport.h"
#include "format/SettingsBlock.h"

using nlohmann::json;
using pkgtool_test::ScratchFolder;

namespace {

// One Modules value shared by the manifests of these tests. It also replaces the Modules of a
// dumped package before that is built again.
const json kNoModules = {{"Decompressor", ""}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}};

// app/ with files at two depths, Chinese and blank-containing names, an empty folder, files and a
// folder to exclude, and two links.
void WriteAppTree(const ScratchFolder& folder) {
  // create_directories also makes the parents app and app/lib. app/empty never gets a file, so
  // only a record of its own can carry it into a package.
  for (const char* dir : {"app/lib/cache", "app/empty", "app/中文 目录"}) std::filesystem::create_directories(folder / dir);
  pkgtool_test::WriteText(folder / "app/app.exe", "MZ program");
  pkgtool_test::WriteText(folder / "app/readme.txt", "read me");
  pkgtool_test::WriteText(folder / "app/app.pdb", "symbols");
  pkgtool_test::WriteText(folder / "app/lib/core.dll", "MZ library");
  pkgtool_test::WriteText(folder / "app/lib/cache/x.bin", "cached");
  pkgtool_test::WriteText(folder / "app/中文 目录/说 明.txt", "说明");
  // Without any write permission the file has to come out with CFF_READONLY in its flags. The mode
  // is set after the text is written, since an ordinary user could not write to it afterwards.
  std::filesystem::permissions(folder / "app/readme.txt", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read);
  // Both targets are relative and resolve beside the links. Following them would pack app.exe and
  // the contents of lib a second time.
  std::filesystem::create_symlink("app.exe", folder / "app/link.exe");
  std::filesystem::create_directory_symlink("lib", folder / "app/lib-link");
}

// Goes through a real file because messages quote its path and position. Each call overwrites
// m.json, so a folder holds only the latest manifest; mistakes in it leave here as ManifestError.
pkgtool::BuildManifest Load(const ScratchFolder& folder, const json& manifest) {
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  return pkgtool::LoadManifest(folder / "m.json");
}

// Records hold their texts in GBK while the literals in this file are UTF-8, so names are
// converted before they are compared.
std::string Utf8(const std::string& gbk) { return pkgtool::GbkToUtf8(gbk); }

}  // namespace

// A pattern without a slash is held against the last part of the path, one with a slash against
// the whole path. Either way the match must reach the end, so *.pdb does not take x.pdb.txt. 说 is
// three bytes in UTF-8, so a match that counted bytes would fail for ?.txt.
TEST(PathPattern, MatchesNamesOrWholePaths) {
  const struct {
    const char* pattern;
    const char* path;
    bool matches;
  } cases[] = {
      {"*.pdb", "app.pdb", true},
      {"*.pdb", "sub/deep/x.PDB", true},          // a name pattern works at any depth, ASCII case ignored
      {"*.pdb", "x.pdb.txt", false},
      {"lib/cache", "lib/cache", true},
      {"lib/cache", "other/lib/cache", false},    // a path pattern is anchored at the top
      {"lib/*", "lib/a.dll", true},
      {"lib/*", "lib/sub/a.dll", false},          // * stays within one part
      {"lib/**", "lib/sub/a.dll", true},
      {"**/*.txt", "a/b/c.txt", true},
      {"?.txt", "说.txt", true},                  // ? is one character, not one byte
      {"?.txt", "ab.txt", false},
      {"说明*", "说明书.txt", true},
      {"*", "anything", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pkgtool::MatchesPattern(c.pattern, c.path), c.matches) << c.pattern << " on " << c.path;
  }
}

// The folder's records in tree order: each sub-folder's record before its contents, names sorted,
// destinations following the sub-folders; excluded and linked items left out, links reported.
TEST(FolderEntry, ExpandsToSortedFileAndFolderRecords) {
  ScratchFolder folder;
  WriteAppTree(folder);
  pkgtool_test::WriteText(folder / "before.txt", "b");
  const json manifest = {
      {"UninstallKey", "K"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files",
       {{{"FileName", "C:\\before.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "before.txt"}, {"FileNo", 2}},
        {{"Folder", "app"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Exclude", {"*.pdb", "lib/cache"}},
         {"Flags", 4}, {"FileDate", "2024-05-20T08:30:00"}}}},
      {"Modules", kNoModules},
  };
  const pkgtool::BuildManifest loaded = Load(folder, manifest);
  const std::string top = "操作系统\\默认安装文件夹";
  // Numbers not given are filled from the lowest free one: before.txt claims 2, so app.exe gets 1
  // and the following records 3 to 8. Files and folders are sorted together by name, hence empty
  // and lib stand between app.exe and readme.txt. A folder's record has no FileName and its
  // DestDir is the folder itself, while a file's DestDir is the folder it goes into. The entry's
  // Flags value 4 reaches the files only; folder records keep 0.
  const struct {
    std::uint32_t fileNo;
    const char* fileName;
    std::string destDir;
    std::uint8_t fileType;
    std::uint16_t flags;
  } expected[] = {
      {2, "C:\\before.txt", "操作系统\\默认安装文件夹", 0, 0},
      {1, "app\\app.exe", top, 0, 4},
      {3, "", top + "\\empty", 1, 0},
      {4, "", top + "\\lib", 1, 0},
      {5, "app\\lib\\core.dll", top + "\\lib", 0, 4},
      {6, "app\\readme.txt", top, 0, 4 | format::CFF_READONLY},
      {7, "", top + "\\中文 目录", 1, 0},
      {8, "app\\中文 目录\\说 明.txt", top + "\\中文 目录", 0, 4},
  };
  // The loop indexes Files and Sources by the position in the expected table, so a different count
  // has to end the test here.
  ASSERT_EQ(loaded.Settings.Files.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const format::TCOMPILE_FILE_DATA& record = loaded.Settings.Files[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(record.FileNo, expected[i].fileNo);
    EXPECT_EQ(Utf8(record.FileName), expected[i].fileName);
    EXPECT_EQ(Utf8(record.DestDir), expected[i].destDir);
    EXPECT_EQ(record.FileType, expected[i].fileType);
    EXPECT_EQ(record.Flags, expected[i].flags);
    // A folder has the size -1 and an empty source path. The condition keeps file_size away from
    // that empty path, for which it would throw.
    EXPECT_EQ(record.FileSize, expected[i].fileType == 1 ? -1 : static_cast<std::int64_t>(std::filesystem::file_size(loaded.Sources[i])));
    EXPECT_EQ(loaded.Sources[i].empty(), expected[i].fileType == 1);
  }
  // Files[1] is app.exe, the first record of the folder entry. The date is a count of days with
  // the time as a fraction: 08:30 is 8.5 of 24 hours.
  EXPECT_EQ(loaded.Settings.Files[1].FileDate, 45432 + 8.5 / 24);
  // Exactly two warnings: links are reported, while app.pdb and lib/cache were excluded on request
  // and go unmentioned. They come in name order, lib-link before link.exe, and /Files/1 is the
  // folder entry, the second item of Files.
  ASSERT_EQ(loaded.Warnings.size(), 2u);
  const std::string place = (folder / "m.json").string() + ":";
  for (const std::string& warning : loaded.Warnings) EXPECT_EQ(warning.substr(0, place.size()), place) << warning;
  EXPECT_NE(loaded.Warnings[0].find(": warning: /Files/1/Folder: skipped lib-link: a link, not followed"), std::string::npos);
  EXPECT_NE(loaded.Warnings[1].find(": warning: /Files/1/Folder: skipped link.exe: a link, not followed"), std::string::npos);
}

// Include selects files only, so the folder empty keeps its record although nothing in it matches.
// Exclude applies to folders too: lib disappears with everything below it.
TEST(FolderEntry, IncludePatternsPickFilesAndKeepEveryFolder) {
  ScratchFolder folder;
  WriteAppTree(folder);
  const json manifest = {
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", {{{"Folder", "app"}, {"FileName", "D:\\发布"}, {"DestDir", "指定安装位置\\C:\\App\\"},
                  {"Include", {"*.txt"}}, {"Exclude", {"lib"}}}}},
      {"Modules", kNoModules},
  };
  const pkgtool::BuildManifest loaded = Load(folder, manifest);
  std::vector<std::string> names;
  for (const auto& record : loaded.Settings.Files) names.push_back(Utf8(record.FileName) + " -> " + Utf8(record.DestDir));
  // FileName replaces "app" as the start of the stored names. The backslash ending DestDir stays
  // for files at the top and is not doubled before a sub-folder. A line starting with " -> " is a
  // folder's record, which has no name.
  EXPECT_EQ(names, (std::vector<std::string>{" -> 指定安装位置\\C:\\App\\empty",
                                             "D:\\发布\\readme.txt -> 指定安装位置\\C:\\App\\",
                                             " -> 指定安装位置\\C:\\App\\中文 目录",
                                             "D:\\发布\\中文 目录\\说 明.txt -> 指定安装位置\\C:\\App\\中文 目录"}));
}

// Covers names that cannot be stored, folders that are missing or are really files, and fields of
// the wrong form. FileType is refused because it is not a field of a folder entry.
TEST(FolderEntry, MistakesAreManifestErrors) {
  ScratchFolder folder;
  WriteAppTree(folder);
  std::filesystem::create_directories(folder / "odd");
  pkgtool_test::WriteText(folder / "odd/smile \xF0\x9F\x98\x80.txt", "no GBK form");
  // A name Linux keeps and the installer refuses: a device name, a trailing dot.
  std::filesystem::create_directories(folder / "devices/sub");
  // The file lies one level down, so the expected "sub/nul.txt" shows that nested names are
  // checked and reported with their path inside the folder.
  pkgtool_test::WriteText(folder / "devices/sub/nul.txt", "a device on Windows");
  std::filesystem::create_directories(folder / "dotted");
  pkgtool_test::WriteText(folder / "dotted/a.txt.", "Windows drops the dot");
  const struct {
    json entry;
    const char* message;
  } cases[] = {
      {{{"Folder", "odd"}, {"DestDir", "操作系统\\默认安装文件夹"}}, "/Files/0/Folder: the name smile \xF0\x9F\x98\x80.txt cannot be stored"},
      {{{"Folder", "missing"}, {"DestDir", "操作系统\\默认安装文件夹"}}, "/Files/0/Folder: the folder "},
      {{{"Folder", "app/app.exe"}, {"DestDir", "操作系统\\默认安装文件夹"}}, "/Files/0/Folder: the folder "},
      {{{"Folder", "app"}, {"Exclude", "*.pdb"}}, "/Files/0/Exclude: expected an array of patterns"},
      {{{"Folder", "app"}, {"Include", {""}}}, "/Files/0/Include/0: expected a pattern"},
      {{{"Folder", "app"}, {"FileType", 1}}, "/Files/0/FileType: unknown field"},
      {{{"Folder", "app"}, {"FileDate", "yesterday"}}, "/Files/0/FileDate: expected a day count"},
      {{{"Folder", "devices"}, {"DestDir", "操作系统\\默认安装文件夹"}},
       "sub/nul.txt: the installer refuses this record: 文件名“nul.txt”不能使用：名称是 Windows 的设备名"},
      {{{"Folder", "dotted"}, {"DestDir", "操作系统\\默认安装文件夹"}}, "the installer refuses this record: 文件名“a.txt.”不能使用"},
  };
  for (const auto& c : cases) {
    try {
      Load(folder, {{"Settings", pkgtool_test::InstallFolderSettings()}, {"Files", {c.entry}}, {"Modules", kNoModules}});
      // Reached only if the manifest was accepted, which for each of these rows is a failure.
      ADD_FAILURE() << c.entry.dump();
    } catch (const pkgtool::ManifestError& error) {
      // The text is searched for anywhere in the message, because the path of the scratch folder
      // differs from run to run.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Two builds of the same tree are the same bytes, and what dump shows builds that package again.
TEST(FolderEntry, BuildsAreReproducibleAndDumpBuildsAgain) {
  ScratchFolder folder;
  WriteAppTree(folder);
  const json manifest = {
      {"UninstallKey", "K"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", {{{"Folder", "app"}, {"DestDir", "操作系统\\默认安装文件夹"}}}},
      {"Modules", kNoModules},
  };
  pkgtool::BuildOptions options;
  options.Output = folder / "first.bin";
  pkgtool::BuildPackage(Load(folder, manifest), options);
  options.Output = folder / "second.bin";
  // The manifest is loaded again so that the folder is listed a second time. A listing order that
  // varied, or a time of the build stored in the package, would make the two files differ.
  const pkgtool::BuildManifest loaded = Load(folder, manifest);
  pkgtool::BuildPackage(loaded, options);
  EXPECT_EQ(pkgtool_test::ReadFile(folder / "first.bin"), pkgtool_test::ReadFile(folder / "second.bin"));

  json dump = pkgtool::DumpPackage(pkgtool::OpenedPackage(folder / "first.bin"));
  ASSERT_EQ(dump["Files"].size(), loaded.Sources.size());
  for (std::size_t i = 0; i < loaded.Sources.size(); ++i) {
    // The sources are put back by position, which the size check above makes possible. Folder
    // records have no source and stay as dumped.
    if (!loaded.Sources[i].empty()) dump["Files"][i]["Source"] = loaded.Sources[i].string();
  }
  dump["Modules"] = kNoModules;
  options.Output = folder / "third.bin";
  pkgtool::BuildPackage(Load(folder, dump), options);
  // Equal bytes mean that the dump, given sources and modules again, lost nothing the package
  // depends on.
  EXPECT_EQ(pkgtool_test::ReadFile(folder / "first.bin"), pkgtool_test::ReadFile(folder / "third.bin"));
}

// A file listed when the manifest was read but gone when its data is packed ends the build with
// a message naming it, and no package is left behind.
TEST(FolderEntry, FileThatDisappearsEndsTheBuildWithoutOutput) {
  ScratchFolder folder;
  WriteAppTree(folder);
  const pkgtool::BuildManifest loaded =
      Load(folder, {{"Settings", pkgtool_test::InstallFolderSettings()}, {"Files", {{{"Folder", "app"}, {"DestDir", "操作系统\\默认安装文件夹"}}}}, {"Modules", kNoModules}});
  // The file goes after loading and before packing: its record and source path are already in
  // loaded, so only BuildPackage can notice the loss.
  std::filesystem::remove(folder / "app/lib/core.dll");
  pkgtool::BuildOptions options;
  options.Output = folder / "p.bin";
  try {
    pkgtool::BuildPackage(loaded, options);
    ADD_FAILURE() << "the build went on without the file";
  } catch (const pkgtool::IoError& error) {
    EXPECT_NE(std::string(error.what()).find("core.dll disappeared while the package was built"), std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(std::filesystem::exists(options.Output));
  // The output might also have been written under a temporary name, so no file in its folder may
  // have p.bin anywhere in its name.
  for (const auto& item : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(item.path().filename().string().find("p.bin"), std::string::npos) << item.path();
  }
}
