// The install choices and the lookups of an earlier installation.
#include "EngineTestSupport.h"

#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace engine_test {
namespace {

using InstallChoices = EngineTest;

// Creates the key when it is missing and writes a REG_SZ value, with its terminating NUL counted
// in the size. A failed ASSERT leaves just this helper; the calling test carries on.
void SetRegistryString(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  UniqueRegKey opened;
  ASSERT_EQ(RegCreateKeyExW(root, wintext::ToWide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            opened.Receive(), nullptr),
            ERROR_SUCCESS);
  std::wstring data = wintext::ToWide(value);
  ASSERT_EQ(RegSetValueExW(opened.Get(), wintext::ToWide(name).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

TEST_F(InstallChoices, FilledFromTheSettings) {
  PackedFile app = SupportFile(1, format::file_type::kFile, "C:\\src\\app.exe", "12345");
  app.Entry.DestDir = "[安装文件夹]";
  PackedFile folderEntry = SupportFile(2, format::file_type::kFolder, "", "");
  // A folder record with size -1 must not lower the sum: FilesSize is expected to be 5, the length
  // of "12345", and not 4.
  folderEntry.Entry.FileSize = -1;
  WriteAppendedPackage({{"", "产品名称", "产品"},
                        {page_names::kStartMenu, "默认文件夹名", "%产品名称%", format::info_kind::kPage},
                        {page_names::kInstallFolder, "默认安装路径", "%SYSTEMDRIVE%\\%产品名称%", format::info_kind::kPage},
                        {page_names::kTasks, "创建桌面快捷方式", "是", format::info_kind::kPage},
                        {page_names::kFinish, "启动应用程序", "运行,C:\\App\\app.exe", format::info_kind::kPage},
                        {"", "完成后，重启操作系统", "是"},
                        {"", "安装前，弹出信息提示", "先看这里"}},
                       {app, folderEntry});
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  const TINSTALL_PROCESS_PARMS& parms = wizard.FParms;
  // The placeholder %产品名称% is replaced by the product name set in the first setting. The install
  // path below also resolves %SYSTEMDRIVE%, so the test expects a system whose drive is C:.
  EXPECT_EQ(parms.StartMenuFolder, "产品");
  EXPECT_EQ(parms.InstallDir, "C:\\产品");
  EXPECT_TRUE(parms.StartMenuIcons);
  EXPECT_TRUE(parms.DesktopIcon);
  EXPECT_FALSE(parms.QuickLaunchIcon);
  EXPECT_TRUE(parms.RunApp);
  EXPECT_EQ(parms.RunAppValue, "运行,C:\\App\\app.exe");
  EXPECT_FALSE(parms.OpenReadme);
  EXPECT_FALSE(parms.SetHomePage);
  EXPECT_TRUE(parms.Reboot);
  EXPECT_EQ(parms.MessageBefore, "先看这里");
  EXPECT_EQ(parms.FilesSize, 5);
}

TEST_F(InstallChoices, EarlierInstallationFoundInTheRegistry) {
  WriteFileText(folder + "app.exe", "MZ");
  SetRegistryString(HKEY_CURRENT_USER, "Software\\SetupRuntimeTests\\产品", "Path", folder + "app.exe");
  SetRegistryString(HKEY_CURRENT_USER, "Software\\SetupRuntimeTests\\产品", "Folder", "D:\\Data");
  SetRegistryString(HKEY_LOCAL_MACHINE, "Software\\SetupRuntimeTests", "Path", folder + "app.exe");
  // The fixture's folder ends in a backslash, while a found installation folder is expected
  // without one. Where the value names a file, as Path does, the expected result is the folder
  // holding that file.
  std::string withoutSlash = folder.substr(0, folder.size() - 1);
  struct Case {
    std::string rule, expected;
  } cases[] = {
      {"HKEY_CURRENT_USER\\Software\\SetupRuntimeTests\\产品,Path,0,0,,0,,0", withoutSlash},
      {"hkey_local_machine\\Software\\SetupRuntimeTests,Path,0,0,,0,,0", withoutSlash},
      {"HKEY_CURRENT_USER\\Software\\SetupRuntimeTests\\产品,Folder,0,0,,0,,0", "D:\\Data"},
      // A first piece that names no root is dropped; the rest is opened under HKEY_CURRENT_USER.
      {"我的电脑\\Software\\SetupRuntimeTests\\产品,Path,0,0,,0,,0", withoutSlash},
      {"HKEY_CURRENT_USER\\Software\\SetupRuntimeTests\\无此键,Path,0,0,,0,,0", ""},
      {"HKEY_CURRENT_USER\\Software\\SetupRuntimeTests\\产品,NoValue,0,0,,0,,0", ""},
      {"", ""},
  };
  // Each rule gets its own package and engine. Where the registry gives nothing, the lookup
  // returns an empty string and InstallDir falls back to the packaged default C:\Default.
  for (const Case& c : cases) {
    WriteAppendedPackage({{page_names::kInstallFolder, "默认安装路径", "C:\\Default", format::info_kind::kPage},
                          {page_names::kInstallFolder, "自动定位默认安装路径", c.rule, 1}},
                         {});
    TInstallWizard& wizard = NewEngine();
    wizard.LoadPackage({}, {}, {});
    EXPECT_EQ(wizard.FindInstallDirInRegistry(), c.expected) << c.rule;
    EXPECT_EQ(wizard.FParms.InstallDir, c.expected.empty() ? "C:\\Default" : c.expected) << c.rule;
  }
  // Registry keys do not go away with the test's folder, so both roots are cleared here; values
  // left behind could be found by a later run.
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\SetupRuntimeTests");
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\SetupRuntimeTests");
}

TEST_F(InstallChoices, DiskSearchIsDepthFirstAndStopsAtTheFirstFolderHoldingAName) {
  // tree\a\deep\deeper\target.dll, tree\b\target.dll: the first sub-folder is searched first
  // (Wine lists entries in name order).
  std::string tree = folder + "tree";
  ASSERT_TRUE(ForceDirectories(tree + "\\a\\deep\\deeper"));
  ASSERT_TRUE(ForceDirectories(tree + "\\b"));
  WriteFileText(tree + "\\a\\other.txt", "");
  // Written in capitals while the search asks for target.dll, so this also checks that case does
  // not matter.
  WriteFileText(tree + "\\a\\deep\\deeper\\TARGET.dll", "");
  WriteFileText(tree + "\\b\\target.dll", "");
  std::vector<std::string> reported;
  TSearchEvent progress = [&](const std::string& path) { reported.push_back(path); };

  // One matching name is enough, since none.exe exists nowhere. The file under a lies three levels
  // down and still wins over the shallower one in b, because a is searched to its end first. The
  // trailing backslash of the start folder must not show up doubled in the result.
  EXPECT_EQ(SearchFolderForFiles(tree + "\\", {"none.exe", "target.dll"}, progress), tree + "\\a\\deep\\deeper");
  // With no match the search walks the whole tree. This is the call that reports b, since the one
  // before stopped inside a.
  EXPECT_EQ(SearchFolderForFiles(tree, {"missing.exe"}, progress), "");
  EXPECT_EQ(SearchFolderForFiles(folder + "no such folder", {"x"}, progress), "");
  // Every file that did not match and every folder after its own search was reported.
  EXPECT_NE(std::find(reported.begin(), reported.end(), tree + "\\a\\other.txt"), reported.end());
  EXPECT_NE(std::find(reported.begin(), reported.end(), tree + "\\b"), reported.end());
}

TEST_F(InstallChoices, DiskSearchLooksInTheInstallersFolderFirstWhenAsked) {
  ASSERT_TRUE(ForceDirectories(folder + "found"));
  WriteFileText(folder + "found\\marker.ini", "");
  WriteAppendedPackage({{page_names::kInstallFolder, "自动定位默认安装路径", "k,v,0,0,,1,\"marker.ini\",1", 1}}, {});
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  // The marker lies in a sub-folder of the folder setup runs from. The result is the folder that
  // holds it, not the path of the marker.
  EXPECT_EQ(wizard.FindInstallDirOnDisk(), folder + "found");
}

TEST_F(InstallChoices, FixedDrivesLeaveOutTheHostRoot) {
  std::vector<std::string> drives = ListFixedDrives();
  EXPECT_NE(std::find(drives.begin(), drives.end(), "C:"), drives.end());
  // Under Wine, Z: usually stands for the root of the host's file system, and a disk search there
  // would wander through the whole host.
  EXPECT_EQ(std::find(drives.begin(), drives.end(), "Z:"), drives.end());
}

TEST_F(InstallChoices, ComponentsSizeSumsSelectedSizesAsUnsigned) {
  format::PackageInfo parts = Parts({}, {});
  format::SettingsBlock block = format::ParseSettingsBlock(format::ByteView(parts.Settings));
  format::TCOMPILE_COMPONENT_DATA big, small, other;
  big.Name = "大组件";
  // As a signed 32-bit number this is -1073741824, so adding it without going through unsigned
  // would make the sum negative instead of 3221225472 + 107.
  big.Size = static_cast<std::int32_t>(0xC0000000u);  // 3 GiB as an unsigned size
  small.Name = "Small One";
  small.Size = 100;
  other.Name = "Other";
  other.Size = 7;
  block.Components = {big, small, other};
  parts.Settings = format::WriteSettingsBlock(block);
  // The package is put together by hand because the components are written into the settings block
  // itself.
  OutputFile(folder + "setup.exe").Write(format::ByteView(format_test::BuildAppendedPackage({}, 0, parts)));
  UseProgram(folder + "setup.exe");
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  // Without any choice made, the three components are selected. A name with a space is quoted in
  // the comma-separated list.
  EXPECT_EQ(wizard.FParms.Components, "大组件,\"Small One\",Other");
  EXPECT_EQ(wizard.GetComponentsSize(), 0xC0000000LL + 107);
  // The list is changed in order and in letter case, and still finds both components. Other is no
  // longer named, so its 7 bytes drop out and 100 is left beside the big one.
  wizard.FParms.Components = "\"small one\",大组件";
  EXPECT_EQ(wizard.GetComponentsSize(), 0xC0000000LL + 100);
}

}  // namespace
}  // namespace engine_test
