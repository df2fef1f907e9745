// Runs that no person answers ("/S"), the folder of "/D=" and the log of "/LOG=", through the
// start-up sequence in-process.
#include "EngineTestSupport.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "RecordingWindows.h"
#include "engine/ProgramLaunch.h"
#include "engine/ProgramStart.h"
#include "engine/SetupMutex.h"
#include "format/ChunkStream.h"
#include "format/PackageLayout.h"
#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace engine_test {
namespace {

std::string gCopyParameters;
std::string gCopyProgram;
std::wstring gCopyLog;  // the log the stand-in copy appends a line to, as the real copy continues it

// Stands in for the elevated start of the disc copy: records its program and parameters and
// starts a program that appends a line to the log and ends with 4.
bool CopyEndingWith4(const TProgramLaunch& launch, TLaunchResult& result) {
  if (launch.Way != TLaunchWay::ShellRunAs) return false;
  gCopyParameters = launch.CommandLine;
  gCopyProgram = launch.Application;
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c echo line of the copy>>\"" + gCopyLog +
                         L"\" & exit 4";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    result.Error = GetLastError();
    return true;
  }
  CloseHandle(process.hThread);
  result.Process = UniqueHandle(process.hProcess);
  return true;
}

std::vector<std::string> gOpened;

// Stands in for the shell opening a web page: records what it was asked to open.
bool RecordOpened(const TProgramLaunch& launch, TLaunchResult&) {
  if (launch.Way != TLaunchWay::ShellOpen) return false;
  gOpened.push_back(launch.Application);
  return true;
}

std::string ToUtf8(const std::string& gbk) {
  const std::wstring wide = wintext::ToWide(gbk);
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

const char* kHomePageKey = "Software\\Microsoft\\Internet Explorer\\Main";

// The start page this test's package sets: the tests of this program share one prefix and run
// side by side, so each looks for a page of its own (a fresh prefix has one of Wine's, too).
std::string OurStartPage() {
  return std::string("http://www.example.com/") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

bool StartPageWritten() {
  wchar_t page[256] = {};
  DWORD size = sizeof page;
  return RegGetValueW(HKEY_CURRENT_USER, wintext::ToWide(kHomePageKey).c_str(), L"Start Page", RRF_RT_REG_SZ, nullptr,
                      page, &size) == ERROR_SUCCESS &&
         std::wstring(page) == wintext::ToWide(OurStartPage());
}

// Removes the start page when it is this test's (left by an earlier run in the same prefix).
void RemoveOurStartPage() {
  if (StartPageWritten()) RegDeleteKeyValueW(HKEY_CURRENT_USER, wintext::ToWide(kHomePageKey).c_str(), L"Start Page");
}

class UnattendedRun : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RemoveOurStartPage();
  }
  void TearDown() override {
    RemoveOurStartPage();
    EngineTest::TearDown();
  }

  // A file that lands in the install folder.
  PackedFile AppFile(std::uint32_t no, const std::string& name, const std::string& data) {
    PackedFile file = SupportFile(no, format::file_type::kFile, "D:\\build\\" + name, data);
    file.Entry.DestDir = "操作系统\\默认安装文件夹";
    file.Entry.Flags = format::CFF_OVERWRITE;
    return file;
  }

  // Every page listed, the install folder below the test folder, messages before and after,
  // a finish action, plus `extra` settings.
  void WritePackageWithPages(const std::vector<Setting>& extra, const std::vector<PackedFile>& files) {
    std::vector<Setting> settings = {{"", "产品名称", "部署"},
                                     {page_names::kInstallFolder, "默认安装路径", folder + "默认"},
                                     {"", "安装前，弹出信息提示", "请先关闭其它程序"},
                                     {"", "完成后，弹出提示信息", "安装完成"},
                                     {page_names::kFinish, "设置默认主页", "设为主页," + OurStartPage(), 1}};
    for (const char* page : {page_names::kWelcome, page_names::kAgreement, page_names::kStartMenu, page_names::kComponents, page_names::kInstallFolder, page_names::kTasks,
                             page_names::kReady, page_names::kProgress, page_names::kFinish}) {
      settings.push_back({page, "", "", 3});
    }
    settings.insert(settings.end(), extra.begin(), extra.end());
    WriteAppendedPackage(settings, files);
  }

  SetupExitCode Run(const std::string& switches) {
    return RunLoadedSetup(windows, ParseSetupCommandLine(switches));
  }

  // A disc install whose file spans two data volumes; only the first is there, and the disc
  // path file says where it lies.
  void WriteDiscPackageWithoutSecondVolume() {
    const std::string disc = folder + "disc\\";
    ForceDirectories(disc);
    const std::string data(5242880 + 1000, 'v');
    PackedFile file = AppFile(1, "spread.bin", data);
    auto layout = format::BlockTableBuilder::ForVolumes(5242880 + 100);
    format::Bytes volumes[3];
    layout.BeginFile(1);
    for (std::size_t at = 0; at < data.size(); at += format::kPieceSize) {
      const std::size_t size = std::min(format::kPieceSize, data.size() - at);
      format::Bytes chunk =
          format::EncodeChunk(0, format::ByteView(reinterpret_cast<const std::uint8_t*>(data.data()) + at, size));
      auto placed = layout.AddChunk(chunk.size());
      volumes[placed.Volume].insert(volumes[placed.Volume].end(), chunk.begin(), chunk.end());
    }
    layout.EndFile();
    format::PackageInfo parts = Parts({{"", "产品名称", "部署"}, {page_names::kInstallFolder, "默认安装路径", folder + "默认"}}, {file});
    parts.Blocks = layout.Blocks();
    parts.Trailer.Marker = format::kPackageMarker;
    OutputFile(disc + "Data_0001.dat").Write(format::ByteView(volumes[1]));
    OutputFile(folder + "_Setup.dat").Write(format::ByteView(format::WritePackageTail(parts, 0)));
    WriteFileText(folder + "setup.exe", "MZ");
    WriteFileText(folder + "setup.exe.bpt", disc + "\r\n");
    UseProgram(folder + "setup.exe");
  }

  // The log's lines, read as bytes (UTF-8).
  std::string Log() const { return ReadFileText(folder + "run.log"); }

  RecordingWindows windows;
};

TEST_F(UnattendedRun, PackageWithPagesInstallsWithoutWindowOrMessageBox) {
  WritePackageWithPages({}, {AppFile(1, "app.txt", "installed")});
  EXPECT_EQ(Run("/S"), SetupExitCode::Done);
  EXPECT_EQ(ReadFileText(folder + "默认\\app.txt"), "installed");
  EXPECT_TRUE(windows.Shown().empty()) << windows.Shown().front();
  EXPECT_TRUE(boxes.empty()) << boxes.front().Text;
  // No finish action without /RUN.
  EXPECT_FALSE(StartPageWritten());

  EXPECT_EQ(Run("/S /RUN"), SetupExitCode::Done);
  EXPECT_TRUE(StartPageWritten());
  EXPECT_TRUE(boxes.empty());

  // Without /S the same package goes to the wizard, as before.
  EXPECT_EQ(Run(""), SetupExitCode::Cancelled);
  EXPECT_NE(std::find(windows.calls.begin(), windows.calls.end(), "wizard"), windows.calls.end());
}

TEST_F(UnattendedRun, TheInstallFolderIsCheckedAsItsPageChecksIt) {
  const std::string chinese = page_names::kInstallFolder;
  struct Case {
    const char* name;
    std::vector<Setting> settings;
    std::string switches;
    SetupExitCode expected;
    std::string installedAt;  // where app.txt lands; empty: nowhere
  } cases[] = {
      {"defaults", {}, "/S", SetupExitCode::Done, folder + "默认\\app.txt"},
      {"folder given", {}, "/S /D=" + folder + "其他 目录\\App", SetupExitCode::Done,
       folder + "其他 目录\\App\\app.txt"},
      {"folder given to the wizard run is used without /S too", {}, "/D=" + folder + "x", SetupExitCode::Cancelled, ""},
      {"Chinese default refused", {{chinese, "安装路径不能有中文名称", "是"}}, "/S", SetupExitCode::BadInstallFolder, ""},
      {"Chinese folder given refused", {{chinese, "安装路径不能有中文名称", "是"}}, "/S /D=" + folder + "中文",
       SetupExitCode::BadInstallFolder, ""},
      {"ASCII folder given passes the Chinese rule", {{chinese, "安装路径不能有中文名称", "是"}},
       "/S /D=" + folder + "plain", SetupExitCode::Done, folder + "plain\\app.txt"},
      {"drive without room", {}, "/S /D=Q:\\App", SetupExitCode::BadInstallFolder, ""},
      {"earlier installation must be found", {{chinese, "自动定位默认安装路径", "HKEY_CURRENT_USER\\Software\\NoSuchVendor\\NoSuchApp,Path,0,1,请先安装旧版本,0,,0", 1}},
       "/S", SetupExitCode::InstallationMissing, ""},
      {"earlier installation only noted", {{chinese, "自动定位默认安装路径", "HKEY_CURRENT_USER\\Software\\NoSuchVendor\\NoSuchApp,Path,1,0,没有找到旧版本,0,,0", 1}},
       "/S", SetupExitCode::Done, folder + "默认\\app.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePackageWithPages(c.settings, {AppFile(1, "app.txt", "installed")});
    boxes.clear();
    EXPECT_EQ(Run(c.switches), c.expected);
    if (!c.installedAt.empty()) {
      EXPECT_EQ(ReadFileText(c.installedAt), "installed");
    }
    if (c.expected != SetupExitCode::Done) {
      EXPECT_FALSE(FileExists(folder + "默认\\app.txt"));
      EXPECT_FALSE(StartPageWritten());
    }
    if (c.switches.rfind("/S", 0) == 0) {
      EXPECT_TRUE(boxes.empty()) << boxes.front().Text;
    }
    DeleteFileGbk(folder + "默认\\app.txt");
  }
  // The wizard starts from the folder given.
  EXPECT_EQ(windows.wizardFolder, folder + "x");
}

TEST_F(UnattendedRun, DiscHandoverPassesTheSwitchesOnAndEndsWithTheCopysExitCode) {
  WriteFileText(folder + "_Setup.dat", "not read by this process");
  WriteFileText(folder + "setup.exe", "MZ not a real program");
  UseProgram(folder + "setup.exe");
  gCopyLog = wintext::ToWide(folder + "run.log");
  SetProgramLaunchHook(CopyEndingWith4);
  const SetupExitCode result = Run("/S \"/LOG=" + folder + "run.log\" /D=C:\\其他 目录\\App");
  SetProgramLaunchHook(nullptr);
  EXPECT_EQ(result, SetupExitCode::BadInstallFolder);
  EXPECT_EQ(gCopyParameters, "-1 /S \"/LOG=" + folder + "run.log\" /D=C:\\其他 目录\\App");
  EXPECT_TRUE(windows.Shown().empty());

  // The copy and its folder in the temporary folder are gone once the copy has ended.
  const std::string copy = gCopyProgram;
  ASSERT_NE(copy.find("\\setup.exe"), std::string::npos) << copy;
  EXPECT_FALSE(FileExists(copy));
  EXPECT_FALSE(DirectoryExists(ExtractFilePath(copy).substr(0, ExtractFilePath(copy).size() - 1))) << copy;

  // One log: this process's lines, the copy's, then this process's again.
  const std::string log = Log();
  const std::size_t handover = log.find(ToUtf8("光盘安装：复制到临时文件夹后由副本安装"));
  const std::size_t copyLine = log.find("line of the copy");
  const std::size_t after = log.find(ToUtf8("光盘安装的副本已结束，临时文件夹中的副本已删除"));
  const std::size_t exitLine = log.find(ToUtf8("退出代码：4"));
  EXPECT_NE(handover, std::string::npos) << log;
  EXPECT_LT(handover, copyLine) << log;
  EXPECT_NE(copyLine, std::string::npos) << log;
  EXPECT_LT(copyLine, after) << log;
  EXPECT_NE(after, std::string::npos) << log;
  EXPECT_LT(after, exitLine) << log;
  EXPECT_NE(exitLine, std::string::npos) << log;
}

TEST_F(UnattendedRun, TheDiscCopyContinuesTheLogAndAnyOtherRunStartsItAfresh) {
  // The copy: the disc path file lies beside it.
  WriteDiscPackageWithoutSecondVolume();
  WriteFileText(folder + "run.log", "line of the process that handed over\r\n");
  EXPECT_EQ(Run("/S /LOG=" + folder + "run.log"), SetupExitCode::Cancelled);
  EXPECT_EQ(Log().rfind("line of the process that handed over\r\n", 0), 0u) << Log();
  EXPECT_NE(Log().find(ToUtf8("退出代码：2")), std::string::npos) << Log();

  DeleteFileGbk(folder + "_Setup.dat");
  WritePackageWithPages({}, {AppFile(1, "app.txt", "a")});
  WriteFileText(folder + "run.log", "line of an earlier run\r\n");
  EXPECT_EQ(Run("/S /LOG=" + folder + "run.log"), SetupExitCode::Done);
  EXPECT_EQ(Log().find("line of an earlier run"), std::string::npos) << Log();
  EXPECT_NE(Log().find(ToUtf8("退出代码：0")), std::string::npos) << Log();
}

// setup writes its log as administrator, often where others may write: a name that reaches
// another file is refused before a byte of that file changes. (A symbolic link made on the Wine
// host, and a link among the folders above, are shown by the end-to-end test
// test_run_log_and_folders.py.)
TEST_F(UnattendedRun, LogIsNeverWrittenThroughAnotherNameOfAFile) {
  WritePackageWithPages({}, {AppFile(1, "app.txt", "a")});
  WriteFileText(folder + "victim.cfg", "the victim's settings");
  ASSERT_TRUE(CreateHardLinkW(wintext::ToWide(folder + "run.log").c_str(), wintext::ToWide(folder + "victim.cfg").c_str(),
                              nullptr));
  EXPECT_EQ(Run("/S /LOG=" + folder + "run.log"), SetupExitCode::BadCommandLine);
  EXPECT_EQ(ReadFileText(folder + "victim.cfg"), "the victim's settings");
  EXPECT_FALSE(FileExists(folder + "默认\\app.txt"));
  EXPECT_TRUE(boxes.empty());

  // A folder where the log should be is no log either.
  CreateDirectoryW(wintext::ToWide(folder + "folder.log").c_str(), nullptr);
  EXPECT_EQ(Run("/S /LOG=" + folder + "folder.log"), SetupExitCode::BadCommandLine);
  EXPECT_FALSE(FileExists(folder + "默认\\app.txt"));
}

TEST_F(UnattendedRun, LogNamesTheSettingsItActsOnNeverTheirValues) {
  const std::string startPage = OurStartPage() + "?licence=SECRET-2";
  WritePackageWithPages({{"", "完成后，弹出网页链接", "http://shop.example.com/welcome?licence=SECRET-1"},
                         {"", "安装前，弹出信息提示", "请输入注册码 SECRET-3"},
                         {"", "完成后，弹出提示信息", "注册码是 SECRET-4"},
                         {page_names::kFinish, "设置默认主页", "设为主页," + startPage, 1},
                         {page_names::kInstallFolder, "自动定位默认安装路径",
                          "HKEY_CURRENT_USER\\Software\\NoSuchVendor\\NoSuchApp,Path,1,0,旧版本密码SECRET-5,0,,0", 1}},
                        {AppFile(1, "app.txt", "a")});
  gOpened.clear();
  SetProgramLaunchHook(RecordOpened);
  EXPECT_EQ(Run("/S /RUN /LOG=" + folder + "run.log"), SetupExitCode::Done);
  SetProgramLaunchHook(nullptr);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, wintext::ToWide(kHomePageKey).c_str(), L"Start Page");
  // The actions ran with the values.
  EXPECT_NE(std::find(gOpened.begin(), gOpened.end(), "http://shop.example.com/welcome?licence=SECRET-1"),
            gOpened.end());

  const std::string log = Log();
  for (const std::string& line :
       {std::string("打开网页（完成后，弹出网页链接）：shop.example.com"), std::string("设置浏览器主页（设置默认主页）：www.example.com"),
        std::string("消息：安装包设置“安装前，弹出信息提示”的内容"), std::string("消息：安装包设置“完成后，弹出提示信息”的内容"),
        std::string("消息：安装包设置“自动定位默认安装路径”的内容")}) {
    EXPECT_NE(log.find(ToUtf8(line)), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
  EXPECT_EQ(log.find("licence"), std::string::npos) << log;
}

TEST_F(UnattendedRun, LogHoldsEveryStepOfTheRun) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    SetupExitCode expected;
    std::vector<std::string> lines;
  };
  PackedFile busy = AppFile(2, "busy.dll", "new version");
  std::unique_ptr<UniqueHandle> holder;
  Case cases[] = {
      {"success",
       [&] { WritePackageWithPages({{"", "产品版本号", "2.5"}}, {AppFile(1, "app.txt", "a")}); },
       SetupExitCode::Done,
       {"安装包：部署 2.5", "向导页面：欢迎页面，安装协议", "安装文件夹：" + folder + "默认", "已安装：" + folder + "默认\\app.txt",
        "消息：安装包设置“安装前，弹出信息提示”的内容", "消息：安装包设置“完成后，弹出提示信息”的内容",
        "安装结束页的操作没有执行", "退出代码：0（完成）"}},
      {"file in use",
       [&] {
         WritePackageWithPages({}, {AppFile(1, "app.txt", "a"), busy});
         ForceDirectories(folder + "默认");
         WriteFileText(folder + "默认\\busy.dll", "running");
         holder = std::make_unique<UniqueHandle>(CreateFileW(wintext::ToWide(folder + "默认\\busy.dll").c_str(),
                                                             GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
       },
       SetupExitCode::FilesSkipped,
       {"已安装：" + folder + "默认\\app.txt", "跳过（文件被其它程序占用）：" + folder + "默认\\busy.dll",
        "退出代码：6（已安装，但跳过了部分文件）"}},
      {"damaged data",
       [&] {
         PackedFile file = AppFile(1, "data.bin", std::string(100000, 'd'));
         format::PackageInfo parts = Parts({{"", "产品名称", "部署"}, {page_names::kInstallFolder, "默认安装路径", folder + "默认"}}, {file});
         format::Bytes package = format_test::BuildAppendedPackage({{1, file.Data}}, 1, parts);
         package[format::kLeadInSize + 40] ^= 0x55;  // inside the zlib stream
         WriteFileText(folder + "setup.exe", std::string(package.begin(), package.end()));
         UseProgram(folder + "setup.exe");
       },
       SetupExitCode::Failed,
       {"失败：" + folder + "默认\\data.bin", "消息：安装包已损坏", "退出代码：1（失败）"}},
      {"next disc missing", [&] { WriteDiscPackageWithoutSecondVolume(); }, SetupExitCode::Cancelled,
       {"消息：请确认下一张光盘后", "已取消：没有放入下一张光盘", "退出代码：2（已取消）"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    EXPECT_EQ(Run("/S /LOG=" + folder + "run.log"), c.expected);
    holder.reset();
    const std::string log = Log();
    for (const std::string& line : c.lines) EXPECT_NE(log.find(ToUtf8(line)), std::string::npos) << line << "\n" << log;
    // The secret-free summary: no registry data, no settings values beyond names.
    EXPECT_EQ(log.find(ToUtf8("http://www.example.com/")), std::string::npos);
    EXPECT_EQ(log.find(ToUtf8("请先关闭其它程序")), std::string::npos);
  }
}

TEST_F(UnattendedRun, LogLinesReachTheFileAsTheyAreWritten) {
  // The wizard-less run of a package without pages, with a person there: while the message
  // about a file in use waits, the log already holds every line before it.
  WriteAppendedPackage({{"", "产品名称", "部署"}, {page_names::kInstallFolder, "默认安装路径", folder + "默认"}},
                       {AppFile(1, "app.txt", "a"), AppFile(2, "busy.dll", "new")});
  ForceDirectories(folder + "默认");
  WriteFileText(folder + "默认\\busy.dll", "running");
  UniqueHandle holder(CreateFileW(wintext::ToWide(folder + "默认\\busy.dll").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  std::string seenWhileWaiting;
  SetMessageBoxHook([&](const std::string&, const std::string&, UINT) {
    if (seenWhileWaiting.empty()) seenWhileWaiting = Log();
    return IDOK;
  });
  // The skipped file shows in the exit code too.
  EXPECT_EQ(Run("/LOG=" + folder + "run.log"), SetupExitCode::FilesSkipped);
  EXPECT_NE(seenWhileWaiting.find(ToUtf8("已安装：" + folder + "默认\\app.txt")), std::string::npos) << seenWhileWaiting;
  EXPECT_NE(seenWhileWaiting.find(ToUtf8("消息：\"" + folder + "默认\\busy.dll\"文件被其它的程序占用")), std::string::npos);
  EXPECT_EQ(seenWhileWaiting.find(ToUtf8("退出代码")), std::string::npos);
}

// Deployment tools learn from the exit code that a restart is due; Windows itself is never
// restarted here (every case keeps the restart off).
TEST_F(UnattendedRun, ARestartThePackageAsksForThatDidNotHappenEndsWith3010) {
  struct Case {
    const char* switches;
    bool restart;
    bool fileInUse;
    SetupExitCode expected;
    const char* logged;
  } cases[] = {
      {"/S", true, false, SetupExitCode::RestartRequired, "静默安装没有 /RUN，没有重新启动"},
      {"/S /RUN /NORESTART", true, false, SetupExitCode::RestartRequired, "有 /NORESTART，没有重新启动"},
      {"/S /NORESTART", false, false, SetupExitCode::Done, "退出代码：0（完成）"},
      // A skipped file says more than the restart: the product may not work even after it.
      {"/S", true, true, SetupExitCode::FilesSkipped, "退出代码：6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    WritePackageWithPages({{"", "完成后，重启操作系统", c.restart ? "是" : "否"}},
                          {AppFile(1, "app.txt", "a"), AppFile(2, "busy.dll", "new")});
    std::unique_ptr<UniqueHandle> holder;
    if (c.fileInUse) {
      ForceDirectories(folder + "默认");
      WriteFileText(folder + "默认\\busy.dll", "running");
      holder = std::make_unique<UniqueHandle>(CreateFileW(wintext::ToWide(folder + "默认\\busy.dll").c_str(),
                                                          GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    EXPECT_EQ(Run(std::string(c.switches) + " /LOG=" + folder + "run.log"), c.expected);
    holder.reset();
    EXPECT_EQ(ReadFileText(folder + "默认\\app.txt"), "a");
    EXPECT_NE(Log().find(ToUtf8(c.logged)), std::string::npos) << Log();
    EXPECT_TRUE(boxes.empty());
  }
  // "/RUN" still runs the other finish actions.
  EXPECT_TRUE(StartPageWritten());
}

TEST_F(UnattendedRun, ASecondSetupOfTheSameProductEndsAtOnceWith1618) {
  WritePackageWithPages({}, {AppFile(1, "app.txt", "a")});
  // What a setup of this product running meanwhile holds.
  UniqueHandle running(CreateMutexW(nullptr, FALSE, (L"Global\\" + SetupMutexName(TestUninstallKey())).c_str()));
  ASSERT_TRUE(running.Valid());

  EXPECT_EQ(Run("/S /LOG=" + folder + "run.log"), SetupExitCode::AnotherSetupRunning);
  EXPECT_FALSE(FileExists(folder + "默认\\app.txt"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_NE(Log().find(ToUtf8("“部署”的另一个安装程序正在运行")), std::string::npos) << Log();
  EXPECT_NE(Log().find(ToUtf8("退出代码：1618（同一产品的另一个安装程序正在运行）")), std::string::npos) << Log();

  // With a person there, a message says so before any page.
  windows.calls.clear();
  EXPECT_EQ(Run(""), SetupExitCode::AnotherSetupRunning);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.find("“部署”的另一个安装程序正在运行。请等它结束后再运行本安装程序。"), std::string::npos)
      << boxes[0].Text;
  EXPECT_EQ(std::find(windows.calls.begin(), windows.calls.end(), "wizard"), windows.calls.end());

  // Once that setup has ended, and after each run of its own, the product may be installed.
  running.Reset();
  EXPECT_EQ(Run("/S"), SetupExitCode::Done);
  EXPECT_EQ(Run("/S"), SetupExitCode::Done);
  EXPECT_EQ(ReadFileText(folder + "默认\\app.txt"), "a");
}

// The second run replaces what the first installed, so the closing line's figures of the undo
// data (its size, the old files kept) differ between the two logs; the rest of the line may not.
std::string WithoutUndoFigures(std::string line) {
  if (line.find(ToUtf8("撤销记录")) == std::string::npos) return line;
  for (char& c : line) {
    if (c >= '0' && c <= '9') c = '#';
  }
  return line;
}

// Programs read the ".jsonl" form; it holds what the text log holds, line for line.
TEST_F(UnattendedRun, AJsonlLogHoldsTheTextLogsLinesOneObjectALine) {
  WritePackageWithPages({{"", "产品版本号", "2.5"}}, {AppFile(1, "app.txt", "a")});
  ASSERT_EQ(Run("/S /LOG=" + folder + "run.log"), SetupExitCode::Done);
  ASSERT_EQ(Run("/S /LOG=" + folder + "run.jsonl"), SetupExitCode::Done);

  std::vector<std::string> textLines;
  const std::string text = Log();
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    // "2026-03-07 10:00:01 " before each line; the log's own name differs between the two runs.
    std::string line = text.substr(at + 20, end - at - 20);
    const std::string name = ToUtf8("run.log");
    const std::size_t named = line.find(name);
    if (named != std::string::npos) line.replace(named, name.size(), "run.jsonl");
    textLines.push_back(WithoutUndoFigures(line));
  }
  const std::string jsonl = ReadFileText(folder + "run.jsonl");
  ASSERT_FALSE(jsonl.empty());
  ASSERT_EQ(jsonl.back(), '\n');
  std::vector<nlohmann::json> objects;
  for (std::size_t at = 0, end; (end = jsonl.find('\n', at)) != std::string::npos; at = end + 1) {
    objects.push_back(nlohmann::json::parse(jsonl.substr(at, end - at)));
  }
  ASSERT_EQ(objects.size(), textLines.size());
  const std::regex isoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const nlohmann::json& object = objects[i];
    SCOPED_TRACE(object.dump());
    std::set<std::string> members;
    for (auto item = object.begin(); item != object.end(); ++item) members.insert(item.key());
    const bool last = i + 1 == objects.size();
    std::set<std::string> expected{"time", "step", "what", "outcome", "text"};
    if (last) expected.insert("exitCode");
    EXPECT_EQ(members, expected);
    EXPECT_TRUE(std::regex_match(object["time"].get<std::string>(), isoTime));
    EXPECT_EQ(WithoutUndoFigures(object["text"].get<std::string>()), textLines[i]);
  }
  const auto installed = std::find_if(objects.begin(), objects.end(), [](const nlohmann::json& o) {
    return o["step"] == "file" && o["outcome"] == "installed";
  });
  ASSERT_NE(installed, objects.end());
  EXPECT_EQ((*installed)["what"].get<std::string>(), ToUtf8(folder + "默认\\app.txt"));
  EXPECT_EQ(objects.back()["step"], "exit");
  EXPECT_EQ(objects.back()["exitCode"], 0);
}

TEST_F(UnattendedRun, LogFileThatCannotBeWrittenRefusesTheRun) {
  WritePackageWithPages({}, {AppFile(1, "app.txt", "a")});
  EXPECT_EQ(Run("/S \"/LOG=" + folder + "no such folder\\run.log\""), SetupExitCode::BadCommandLine);
  EXPECT_FALSE(FileExists(folder + "默认\\app.txt"));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace engine_test
