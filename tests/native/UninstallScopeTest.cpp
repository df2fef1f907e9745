// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
// What the uninstaller counts as the installation's: the places of file and folder entries, the
// entries it refuses before anything is removed, and the Run values it may take away.
#include "RemovalPlan.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t kFile = 0;
constexpr std::uint8_t kFolder = 1;

const TInstallationScope kScope = {
    {"C:\\RT", "C:\\PROGRA~1\\RT"},
    {"C:\\users\\管理员\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", "C:\\users\\管理员\\Desktop"},
    "C:\\RT\\卸载 示例.exe"};

TEST(UninstallScope, PlacesOfTheEntriesALogNames) {
  const struct {
    const char* name;
    format::TUNS_FILE_DATA entry;
    TPlace place;
  } cases[] = {
      {"a file in the install folder", {"C:\\RT\\bin\\app.exe", kFile, 0}, TPlace::InstallFolder},
      {"in the folder's short form, letter case aside", {"c:\\progra~1\\rt\\app.exe", kFile, 0}, TPlace::InstallFolder},
      {"a shortcut in the start menu",
       {"C:\\users\\管理员\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\示例\\示例.lnk", kFile, 0},
       TPlace::ShellFolder},
      {"a file on the desktop", {"C:\\users\\管理员\\Desktop\\示例.url", kFile, 0}, TPlace::ShellFolder},
      {"a file of another folder", {"C:\\victim\\important.dat", kFile, 0}, TPlace::Outside},
      {"a system file", {"C:\\windows\\system32\\drivers\\etc\\hosts", kFile, 0}, TPlace::Outside},
      {"a program outside, self-registering", {"C:\\users\\Public\\payload.exe", kFile, 0x0010}, TPlace::Outside},
      {"a folder whose name starts like the install folder's", {"C:\\RT2\\a.dll", kFile, 0}, TPlace::Outside},
      {"climbing out with ..", {"C:\\RT\\..\\windows\\win.ini", kFile, 0}, TPlace::Outside},
      {"climbing out with ...", {"C:\\RT\\...\\x", kFile, 0}, TPlace::Outside},
      {"climbing out with a dotted blank", {"C:\\RT\\. .\\x", kFile, 0}, TPlace::Outside},
      {"the install folder named as a file", {"C:\\RT", kFile, 0}, TPlace::Outside},
      {"the install folder itself", {"C:\\RT", kFolder, 0}, TPlace::InstallFolder},
      {"a folder in it", {"C:\\RT\\bin", kFolder, 0}, TPlace::InstallFolder},
      {"the drive's root", {"C:\\", kFolder, 0}, TPlace::Outside},
      {"the start menu's own folder", {"C:\\users\\管理员\\Desktop", kFolder, 0}, TPlace::Outside},
      {"a folder in the start menu",
       {"C:\\users\\管理员\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\示例", kFolder, 0},
       TPlace::ShellFolder},
      {"a folder elsewhere", {"C:\\Fixed Place", kFolder, 0}, TPlace::Outside},
      {"another share", {"\\\\server\\share\\RT\\a.exe", kFile, 0}, TPlace::Outside},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceOf(c.entry, kScope), c.place) << c.name;

  // Folders above the install folder that the installer made, and folders holding the
  // uninstaller wherever it is, are the installation's; each goes only when empty.
  const TInstallationScope nested = {{"C:\\Vendor\\App"}, {}, "C:\\Uninstall Info\\App\\u.exe"};
  EXPECT_EQ(PlaceOf({"C:\\Vendor", kFolder, 0}, nested), TPlace::InstallFolder);
  EXPECT_EQ(PlaceOf({"C:\\Vendor\\a.txt", kFile, 0}, nested), TPlace::Outside);
  EXPECT_EQ(PlaceOf({"C:\\Uninstall Info\\App", kFolder, 0}, nested), TPlace::InstallFolder);
  EXPECT_EQ(PlaceOf({"C:\\Uninstall Info\\Other", kFolder, 0}, nested), TPlace::Outside);
  // Nothing is known of an installation without a folder.
  EXPECT_EQ(PlaceOf({"C:\\RT\\a.exe", kFile, 0}, TInstallationScope{}), TPlace::Outside);
}

TEST(UninstallScope, EntriesOutsideAreRefusedBeforeTheirRemovalIsPlanned) {
  format::UninstallLog log;
  log.Files = {{"C:\\RT", kFolder, 0},
               {"C:\\RT\\app.exe", kFile, 0x0004},
               {"C:\\victim\\important.dat", kFile, 0},
               {"C:\\Fixed Place", kFolder, 0},
               {"C:\\Fixed Place\\elsewhere.txt", kFile, 0},
               {"relative.txt", kFile, 0}};
  const TRemovalPlan plan = PlanRemoval(log, kScope);
  ASSERT_EQ(plan.Refused.size(), 3u);
  EXPECT_EQ(plan.Refused[0].FileName, "C:\\victim\\important.dat");
  EXPECT_EQ(plan.Refused[1].FileName, "C:\\Fixed Place");
  EXPECT_EQ(plan.Refused[2].FileName, "C:\\Fixed Place\\elsewhere.txt");
  // What is no full path is left for the removal to report as such.
  ASSERT_EQ(plan.Files.size(), 2u);
  EXPECT_EQ(plan.Files[0].FileName, "relative.txt");
  EXPECT_EQ(plan.Files[1].FileName, "C:\\RT\\app.exe");
  EXPECT_EQ(plan.Folders, std::vector<std::string>{"C:\\RT"});
}

TEST(UninstallScope, RunValuesAreThoseWindowsStartsAtLogon) {
  const struct {
    format::TUNS_REG_DATA entry;
    bool run;
  } cases[] = {
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "OtherApp"}, true},
      {{"我的电脑\\HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "x"}, true},
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\run", "x"}, true},
      {{"我的电脑\\HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", "x"},
       true},
      // The key itself, and keys that only look alike.
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", ""}, false},
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Runner", "x"}, false},
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例\\XMicrosoft\\Windows\\CurrentVersion\\Run", "x"}, false},
      // "誠" ends in the byte of a backslash: no piece starts after it.
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\\xD5\x5CMicrosoft\\Windows\\CurrentVersion\\Run", "x"}, false},
      {{"我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\示例", "x"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRunValue(c.entry), c.run) << c.entry.KeyPath << " " << c.entry.ValueName;
}

TEST(UninstallScope, ARunValueIsTheInstallationsWhileItStartsOneOfItsFiles) {
  const struct {
    const char* command;
    bool ours;
  } cases[] = {
      {"C:\\RT\\app.exe", true},
      {"\"C:\\RT\\my app.exe\" /background", true},
      {"C:\\RT\\app.exe -tray", true},
      {"  c:\\rt\\APP.EXE", true},
      {"C:\\RT\\my app.exe", true},
      {"C:\\users\\管理员\\Desktop\\tool.exe", true},
      {"\"C:\\Program Files\\Other\\other.exe\"", false},
      {"C:\\Other\\other.exe C:\\RT\\app.exe", false},
      {"\"C:\\RT\\..\\Other\\x.exe\"", false},
      {"rundll32.exe C:\\RT\\a.dll,Entry", false},
      {"\"C:\\RT\\unclosed", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(StartsFileOf(c.command, kScope), c.ours) << c.command;
}

}  // namespace
