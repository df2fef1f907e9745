// The start-up sequence after the elevation step, with recorded stand-ins for the windows.
#include "EngineTestSupport.h"

#include "RecordingWindows.h"
#include "engine/ProgramLaunch.h"
#include "engine/ProgramStart.h"
#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace engine_test {
namespace {

class ProgramStart : public EngineTest {
 protected:
  RecordingWindows windows;
};

TEST(PathsFromWindows, PathsGbkCannotHoldAreTakenInTheirShortFormOrRefusedByName) {
  EXPECT_EQ(GbkPathFromWindows(L"C:\\\x4E2D\x6587\\setup.exe"), "C:\\中文\\setup.exe");

  // An existing folder: its short form when the volume gives one that GBK holds, which names the
  // same folder; else the refusal.
  const std::wstring folder = wintext::ToWide(GetTempDir() + NewGuidName()) + L"-Fran\xE7ois";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  try {
    const std::string gbk = GbkPathFromWindows(folder);
    EXPECT_EQ(gbk.find('?'), std::string::npos) << gbk;
    wchar_t longPath[MAX_PATH] = {};
    ASSERT_NE(GetLongPathNameW(wintext::ToWide(gbk).c_str(), longPath, MAX_PATH), 0u) << gbk;
    EXPECT_EQ(std::wstring(longPath), folder);
  } catch (const SetupError& error) {
    EXPECT_NE(std::string(error.what()).find("-Fran?ois”"), std::string::npos) << error.what();
  }
  RemoveDirectoryW(folder.c_str());

  // A path that does not exist has no short form: refused, naming it.
  try {
    GbkPathFromWindows(L"C:\\no such folder\\Fran\xE7ois");
    ADD_FAILURE() << "a path GBK cannot hold was taken";
  } catch (const SetupError& error) {
    EXPECT_NE(std::string(error.what()).find("C:\\no such folder\\Fran?ois"), std::string::npos) << error.what();
  }
}

TEST_F(ProgramStart, PackageWithPagesShowsMessageBackgroundAndWizard) {
  PackedFile picture = SupportFile(1, format::file_type::kSupport, "C:\\img\\bg.jpg", "jpeg");
  WriteAppendedPackage({{"", "产品名称", "示例"},
                        {"", "安装前，弹出信息提示", "请先关闭其它程序"},
                        {"", "背景图片", "C:\\img\\bg.jpg"},
                        {page_names::kWelcome, "", "", format::info_kind::kPageList}},
                       {picture});
  // This wizard stand-in installs nothing, as when the user leaves the wizard early.
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Cancelled);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"create loading", "close loading", "create background",
                                                     "show background", "wizard", "free"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "请先关闭其它程序");
  EXPECT_EQ(boxes[0].Caption, "示例");
  EXPECT_EQ(windows.wizardSawCaption, "示例");
  EXPECT_TRUE(windows.wizardSawEngine);
  // Temporary files are gone and no engine is left behind.
  EXPECT_TRUE(TempFiles.Items().empty());
  EXPECT_EQ(Engine(), nullptr);
}

TEST_F(ProgramStart, PackageWithoutPagesInstallsSilentlyThenShowsTheClosingMessage) {
  PackedFile file = SupportFile(1, format::file_type::kFile, "D:\\build\\app.txt", "installed");
  file.Entry.DestDir = "指定安装位置\\" + folder + "app";
  file.Entry.Flags = format::CFF_OVERWRITE;
  WriteAppendedPackage({{"", "产品名称", "静默"}, {"", "完成后，弹出提示信息", "安装完成"}}, {file});
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Done);
  EXPECT_EQ(ReadFileText(folder + "app\\app.txt"), "installed");
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"create loading", "close loading", "create background", "free"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "安装完成");
  EXPECT_EQ(boxes[0].Caption, "静默");
}

TEST_F(ProgramStart, FinishActionsRunOnlyAfterACompletedInstall) {
  WriteAppendedPackage({{page_names::kFinish, "设置默认主页", "设为主页,http://www.example.com/", format::info_kind::kPage}}, {});
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Done);
  wchar_t page[256] = {};
  DWORD size = sizeof page;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main", L"Start Page",
                         RRF_RT_REG_SZ, nullptr, page, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(page), L"http://www.example.com/");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main", L"Start Page");

  // A wizard left early: no finish action.
  WriteAppendedPackage({{page_names::kFinish, "设置默认主页", "设为主页,http://other.example/", format::info_kind::kPage}, {page_names::kWelcome, "", "", format::info_kind::kPageList}}, {});
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Cancelled);
  size = sizeof page;
  EXPECT_NE(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main", L"Start Page",
                         RRF_RT_REG_SZ, nullptr, page, &size),
            ERROR_SUCCESS);
}

TEST_F(ProgramStart, LoadingWindowShownWhenThePackageAsks) {
  WriteAppendedPackage({{"", "显示加载进度", "是"}, {page_names::kWelcome, "", "", format::info_kind::kPageList}}, {});
  RunLoadedSetup(windows);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"create loading", "show loading", "close loading",
                                                     "create background", "wizard", "free"}));
}

TEST_F(ProgramStart, NoPackageShowsNothingAndInstallsNothing) {
  WriteFileText(folder + "setup.exe", "MZ" + std::string(200, '\0'));
  UseProgram(folder + "setup.exe");
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Done);
  EXPECT_EQ(windows.calls,
            (std::vector<std::string>{"create loading", "close loading", "create background", "free"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ProgramStart, DamagedPackageEndsWithAnErrorMessageAndLeavesNoTemporaryFiles) {
  PackedFile picture = SupportFile(1, format::file_type::kSupport, "C:\\img\\bg.jpg", "jpeg");
  picture.Entry.FileSize = 99;
  WriteAppendedPackage({{page_names::kWelcome, "", "", format::info_kind::kPageList}}, {picture});
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Failed);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"create loading", "close loading", "free"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_NE(boxes[0].Text.find("安装包已损坏"), std::string::npos);
  EXPECT_TRUE(TempFiles.Items().empty());
  EXPECT_EQ(Engine(), nullptr);
}

// What the copy of a disc handover found beside itself when it was started.
struct TStartedCopy {
  std::string Program, ProgramData, PackageData, DiscPath;
};
TStartedCopy gStartedCopy;

bool RecordTheCopy(const TProgramLaunch& launch, TLaunchResult& result) {
  gStartedCopy.Program = launch.Application;
  gStartedCopy.ProgramData = ReadFileText(gStartedCopy.Program);
  gStartedCopy.PackageData = ReadFileText(ExtractFilePath(gStartedCopy.Program) + "_setup.dat");
  gStartedCopy.DiscPath = ReadFileText(gStartedCopy.Program + ".bpt");
  result.Error = ERROR_FILE_NOT_FOUND;  // not started: the handover ends at once
  return true;
}

TEST_F(ProgramStart, DiscModeWithoutDiscPathFileHandsOverToATemporaryCopy) {
  WriteFileText(folder + "_Setup.dat", "not read by this process");
  WriteFileText(folder + "setup.exe", "MZ not a real program");
  UseProgram(folder + "setup.exe");
  gStartedCopy = {};
  SetProgramLaunchHook(RecordTheCopy);
  EXPECT_EQ(RunLoadedSetup(windows), SetupExitCode::Done);
  SetProgramLaunchHook(nullptr);
  EXPECT_TRUE(windows.calls.empty());
  // The copy lay in a fresh folder of its own in the temporary folder, with the disc's folder
  // beside it.
  const std::string copyFolder = ExtractFilePath(gStartedCopy.Program);
  EXPECT_EQ(copyFolder.rfind(GetTempDir(), 0), 0u) << copyFolder;
  EXPECT_NE(copyFolder, GetTempDir());
  EXPECT_EQ(gStartedCopy.ProgramData, "MZ not a real program");
  EXPECT_EQ(gStartedCopy.PackageData, "not read by this process");
  EXPECT_EQ(gStartedCopy.DiscPath, folder + "\r\n");
  EXPECT_FALSE(FileExists(GetTempDir() + "setup.exe"));
  // Once the copy has ended (here: could not start), its folder is gone.
  EXPECT_FALSE(DirectoryExists(copyFolder.substr(0, copyFolder.size() - 1))) << copyFolder;
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// Wine starts "runas" programs without a prompt, so a refusal cannot happen there: a stand-in
// gives the shell's answers.
ProgramLaunchHook AnswerOfTheShell(DWORD error) {
  return [error](const TProgramLaunch& launch, TLaunchResult& result) {
    if (launch.Way != TLaunchWay::ShellRunAs) return false;
    result.Error = error;
    return true;
  };
}

TEST(ElevatedRelaunch, EndsWithTheElevatedCopysExitCode) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::string shell = wintext::ToGbk(system) + "\\cmd.exe";
  EXPECT_EQ(RelaunchElevated(shell, "/c exit 1"), SetupExitCode::Failed);
  EXPECT_EQ(RelaunchElevated(shell, "/c exit 2"), SetupExitCode::Cancelled);
  EXPECT_EQ(RelaunchElevated(shell, "/c exit 0"), SetupExitCode::Done);
}

TEST(ElevatedRelaunch, RefusedPromptEndsQuietlyAsCancelled) {
  SetProgramLaunchHook(AnswerOfTheShell(ERROR_CANCELLED));
  EXPECT_EQ(RelaunchElevated("C:\\setup.exe", "-1"), SetupExitCode::Cancelled);
  SetProgramLaunchHook(AnswerOfTheShell(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RelaunchElevated("C:\\setup.exe", "-1"), SetupExitCode::Done);
  SetProgramLaunchHook(nullptr);
}

}  // namespace
}  // namespace engine_test
