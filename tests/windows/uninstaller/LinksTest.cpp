// Links put in place after the install never steer a deletion: a logged folder that became a
// link, a logged file inside a folder that became a link, and a logged file that became a link
// all stay, and what the links point to is untouched.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "win32/Handles.h"
#include "SafeDelete.h"
#include "UninstallerTestSupport.h"
#include "win32/GbkWide.h"

using namespace uninstaller_test;

namespace {

bool Listed(const TUninstallOutcome& outcome, const std::string& item, TLeftReason reason) {
  for (const TLeftover& left : outcome.Left) {
    if (left.Item == item && left.Reason == reason) return true;
  }
  return false;
}

bool MakeLink(const std::string& link, const std::string& target, bool folder) {
  return CreateSymbolicLinkW(wintext::ToWide(link).c_str(), wintext::ToWide(target).c_str(),
                             folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) != 0 &&
         !LinkOnPath(link).empty();
}

class UninstallLinks : public UninstallTest {};

}  // namespace

TEST_F(UninstallLinks, AreNeverFollowed) {
  // What the links point to: a folder with a file of the logged name, and a lone file.
  const std::string elsewhere = root + "\\Elsewhere";
  MakeFolder(elsewhere);
  WriteFileText(elsewhere + "\\data.bin", "not the installer's");
  WriteFileText(root + "\\target.txt", "not the installer's");

  const std::string linkedFolder = app + "\\Data";  // logged folder, now a link to Elsewhere
  const std::string linkedFile = app + "\\readme.txt";  // logged file, now a link to target.txt
  if (!MakeLink(linkedFolder, elsewhere, true) || !MakeLink(linkedFile, root + "\\target.txt", false)) {
    // Wine 8 reports success from CreateSymbolicLinkW without making a link, and cannot make
    // junctions; the end-to-end tests cover links with the host's symbolic links instead.
    GTEST_SKIP() << "this system made no symbolic link that shows as a reparse point";
  }
  format::UninstallLog log = NewLog();
  log.Files = {{app, 1, 0}, {linkedFolder, 1, 0}, {linkedFolder + "\\data.bin", 0, 0}, {linkedFile, 0, 0}};
  WriteLog(log);

  const TUninstallOutcome outcome = Run();
  EXPECT_EQ(outcome.Exit, TUninstallExit::ItemsLeft);
  EXPECT_TRUE(Listed(outcome, linkedFolder + "\\data.bin", TLeftReason::Link)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, linkedFile, TLeftReason::Link)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, linkedFolder, TLeftReason::Link)) << outcome.Message;
  EXPECT_EQ(ReadFileText(elsewhere + "\\data.bin"), "not the installer's");
  EXPECT_EQ(ReadFileText(root + "\\target.txt"), "not the installer's");
  EXPECT_FALSE(LinkOnPath(linkedFolder).empty());
  EXPECT_FALSE(LinkOnPath(linkedFile).empty());
}

// Between the checks and the deletion, someone tries to put something else in the place of each
// item, and of a file's folder (as one would swap a folder for a junction): the deletion goes
// through what was checked, so the swap fails and what was put in its place would never be touched.
TEST_F(UninstallLinks, AnItemSwappedAfterItsCheckIsNotWhatGoes) {
  const std::string data = app + "\\Data";
  MakeFolder(data);
  WriteFileText(data + "\\data.bin", "installed");
  WriteFileText(root + "\\outside.txt", "not the installer's");
  format::UninstallLog log = NewLog();
  log.Files = {{data, 1, 0}, {data + "\\data.bin", 0, 0}};
  WriteLog(log);

  std::vector<std::string> seen;
  std::vector<std::string> swapped;
  SetDeletionSeam([&](const std::string& path) {
    seen.push_back(path);
    // The item moves away and a stranger's file takes its name.
    const std::wstring wide = wintext::ToWide(path);
    if (MoveFileExW(wide.c_str(), (wide + L".moved").c_str(), 0)) {
      swapped.push_back(path);
      WriteFileText(path, "a stranger's");
    }
    // The file's folder moves away, and a stranger's folder takes its name.
    if (path == data + "\\data.bin") {
      const std::wstring folder = wintext::ToWide(data);
      if (MoveFileExW(folder.c_str(), (folder + L".moved").c_str(), 0)) {
        swapped.push_back(data);
        MakeFolder(data);
        WriteFileText(data + "\\data.bin", "a stranger's");
      }
    }
  });
  const TUninstallOutcome outcome = Run();
  SetDeletionSeam(nullptr);

  EXPECT_TRUE(std::find(seen.begin(), seen.end(), data + "\\data.bin") != seen.end());
  EXPECT_TRUE(std::find(seen.begin(), seen.end(), data) != seen.end());
  EXPECT_EQ(swapped, std::vector<std::string>()) << "an item was renamed while the uninstaller held it";
  EXPECT_FALSE(Exists(data + "\\data.bin"));
  EXPECT_FALSE(Exists(data));
  EXPECT_EQ(ReadFileText(root + "\\outside.txt"), "not the installer's");
  EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
}

TEST_F(UninstallLinks, ReadOnlyItemsGoThroughTheirHandleToo) {
  const std::string data = app + "\\Data";
  MakeFolder(data);
  WriteFileText(data + "\\locked.txt", "installed", FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(wintext::ToWide(data).c_str(), FILE_ATTRIBUTE_READONLY);
  format::UninstallLog log = NewLog();
  log.Files = {{data, 1, 0}, {data + "\\locked.txt", 0, 0}};
  WriteLog(log);
  const TUninstallOutcome outcome = Run();
  EXPECT_FALSE(Exists(data + "\\locked.txt"));
  EXPECT_FALSE(Exists(data));
  EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
}
