// setup runs with administrator rights and starts, registers, imports or enters in the Run key
// only files nobody else can change: in a folder others may change it installs the files and
// leaves the actions out, saying so once; a file it wrote stays held, so that no other file takes
// its name before it runs.
//
// Wine reports every file of the prefix as its user's, with an access list made from the Unix
// mode: a folder made under C:\ that lets "Authenticated Users" modify it comes in through the
// security reader tests may set.
#include "InstallActionsSupport.h"

#include <aclapi.h>
#include <sddl.h>

#include <set>

#include "engine/WinFiles.h"
#include "format/SettingsBlock.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/WriteTrust.h"

namespace engine_test {
namespace {

constexpr std::uint16_t kOverwrite = format::CFF_OVERWRITE;
const char* const kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class VouchedFiles : public InstallActionsTest {
 protected:
  void SetUp() override {
    InstallActionsTest::SetUp();
    takeOver = [this](const TProgramLaunch& launch) {
      if (launch.Way != TLaunchWay::Direct && onShellStart) onShellStart();
      return true;
    };
    rt = folder + "RT";
  }
  void TearDown() override {
    win32::SetSecurityReaderForTests(nullptr);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, wintext::ToWide(kRunKey).c_str(), wintext::ToWide(unique + ".exe").c_str());
    InstallActionsTest::TearDown();
  }

  // The programs the shell was asked to start (files marked to be opened after copying), and the
  // command lines of the programs started directly.
  std::vector<std::string> ShellStarts() const {
    std::vector<std::string> files;
    for (const TProgramLaunch& launch : launches) {
      if (launch.Way != TLaunchWay::Direct) files.push_back(launch.Application);
    }
    return files;
  }
  std::vector<std::string> DirectCommandLines() const {
    std::vector<std::string> commandLines;
    for (const TProgramLaunch& launch : launches) {
      if (launch.Way == TLaunchWay::Direct) commandLines.push_back(launch.CommandLine);
    }
    return commandLines;
  }
  std::function<void()> onShellStart;  // called at each shell start

  PackedFile Installed(std::uint32_t no, const std::string& name, const std::string& data, std::uint16_t flags) {
    PackedFile file = SupportFile(no, format::file_type::kFile, "D:\\build\\" + name, data);
    file.Entry.DestDir = "指定安装位置\\" + rt;
    file.Entry.Flags = flags;
    return file;
  }
  // One file for each thing a flag starts, loads, imports or registers.
  std::vector<PackedFile> EveryAction() {
    return {Installed(1, "server.exe", "new server", kOverwrite | format::CFF_SELFINSTALL),
            Installed(2, "组件.dll", "dll", kOverwrite | format::CFF_REGSERVER),
            Installed(3, "run.exe", "run", kOverwrite | format::CFF_EXECUTE),
            Installed(4, "设置.reg", "REGEDIT4\r\n", kOverwrite | format::CFF_REGFILE),
            Installed(5, unique + ".exe", "auto", kOverwrite | format::CFF_AUTORUN)};
  }
  TInstallWizard& Load(const std::vector<PackedFile>& files) {
    WriteAppendedPackage({{"", "产品名称", "产品"}}, files, 0);
    TInstallWizard& wizard = NewEngine();
    wizard.LoadPackage({}, {}, {});
    wizard.FParms.InstallDir = rt;
    return wizard;
  }
  // The folder `path` (no trailing backslash) has the rights a folder made under C:\ has.
  void PretendMadeUnderTheDrive(const std::string& path) {
    win32::SetSecurityReaderForTests([path](const std::string& asked) -> std::optional<trust::TItemSecurity> {
      if (!SamePathText(asked, path)) return std::nullopt;
      return trust::TItemSecurity{path, trust::kAdministrators, true,
                                  {{true, true, trust::rights::kFullControl, trust::kAdministrators},
                                   {true, true, 0x1301BF, "S-1-5-11"}}};
    });
  }
  static bool SamePathText(const std::string& a, const std::string& b) {
    return wintext::ToWide(a) == wintext::ToWide(b) || _wcsicmp(wintext::ToWide(a).c_str(), wintext::ToWide(b).c_str()) == 0;
  }
  bool RunValueWritten() const {
    return ReadRawValue(HKEY_LOCAL_MACHINE, kRunKey, unique + ".exe").Exists;
  }

  std::string rt;
};

}  // namespace

// Item 2(a): a user made the folder and put a program where the package's self-registering
// server goes. Nothing of what lies there, nor of what setup wrote, runs.
TEST_F(VouchedFiles, InAFolderOthersCanChangeNothingRunsAndOneMessageNamesIt) {
  PlaceMarker(rt + "\\server.exe");
  PretendMadeUnderTheDrive(rt);
  TInstallWizard& wizard = Load(EveryAction());
  wizard.RunInstall();

  EXPECT_TRUE(wizard.FInstalled);
  EXPECT_EQ(launches.size(), 0u);
  EXPECT_TRUE(ShellStarts().empty());
  EXPECT_FALSE(RunValueWritten());
  EXPECT_FALSE(FileExists(rt + "\\server.exe.ran"));
  // The files are installed all the same; the registry script goes as always.
  EXPECT_EQ(ReadFileText(rt + "\\server.exe"), "new server");
  EXPECT_EQ(ReadFileText(rt + "\\run.exe"), "run");
  EXPECT_FALSE(FileExists(rt + "\\设置.reg"));

  std::set<std::string> left;
  for (const auto& action : wizard.FLeftOutActions) {
    left.insert(action.Action + " " + ExtractFileName(action.Path));
    EXPECT_EQ(action.Place, rt);
    EXPECT_NE(action.Reason.find("文件夹“" + rt + "”允许"), std::string::npos) << action.Reason;
  }
  // The planted server would have been unregistered twice, before and after the data opened.
  EXPECT_EQ(wizard.FLeftOutActions.size(), 7u);
  EXPECT_EQ(left, (std::set<std::string>{"注销 server.exe", "注册 server.exe", "注册 组件.dll", "运行 run.exe",
                                         "导入 设置.reg", "注册 " + unique + ".exe"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.find("“" + rt + "”可以被管理员以外的用户更改"), std::string::npos) << boxes[0].Text;
  EXPECT_NE(boxes[0].Text.find("运行：" + rt + "\\run.exe"), std::string::npos) << boxes[0].Text;
}

TEST_F(VouchedFiles, InAFolderSetupMadeEverythingRunsAsBefore) {
  std::vector<PackedFile> files = EveryAction();
  // Not for this Windows: not there, nothing to register, nothing left out.
  files.push_back(Installed(6, "xp.dll", "xp", kOverwrite | format::CFF_REGSERVER));
  files.back().Entry.OSVersions = "5.1";
  TInstallWizard& wizard = Load(files);
  wizard.RunInstall();

  EXPECT_TRUE(wizard.FLeftOutActions.empty()) << wizard.FLeftOutActions.front().Reason;
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::string> commandLines = DirectCommandLines();
  ASSERT_EQ(commandLines.size(), 3u);
  EXPECT_EQ(commandLines[0], rt + "\\server.exe -Install");
  EXPECT_EQ(commandLines[1], "regsvr32.exe /s \"" + rt + "\\组件.dll\"");
  // An ANSI script goes to the editor as a Unicode copy.
  EXPECT_EQ(commandLines[2].rfind("Regedit /s \"", 0), 0u) << commandLines[2];
  EXPECT_EQ(ShellStarts(), std::vector<std::string>{rt + "\\run.exe"});
  EXPECT_TRUE(RunValueWritten());
}

// Item 2(b): between its writing and its start, the program marked to run cannot be replaced,
// renamed, deleted or written to, and what starts is what was written; afterwards it is let go.
TEST_F(VouchedFiles, AFileItWroteIsHeldUntilItHasRun) {
  const std::string run = rt + "\\run.exe";
  const std::string payload = folder + "payload.exe";
  WriteFileText(payload, "payload");
  std::vector<PackedFile> files = {Installed(1, "run.exe", "the package's run.exe", kOverwrite | format::CFF_EXECUTE)};
  // Three chunks of data after it, time for three tries.
  const format::Bytes pattern = format_test::PatternBytes(12 * 1024 * 1024, 7);
  files.push_back(Installed(2, "big.bin", std::string(pattern.begin(), pattern.end()), kOverwrite));
  TInstallWizard& wizard = Load(files);
  int attempts = 0;
  int refused = 0;
  wizard.SetOnInstallProgress([&](const std::string& file, std::int64_t, std::int64_t) {
    if (file != rt + "\\big.bin") return;
    ++attempts;
    const std::wstring target = wintext::ToWide(run);
    refused += !MoveFileExW(wintext::ToWide(payload).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    refused += !MoveFileExW(target.c_str(), wintext::ToWide(folder + "moved.exe").c_str(), 0);
    refused += !DeleteFileW(target.c_str());
    UniqueHandle writer(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    refused += !writer.Valid();
  });
  std::string started;
  onShellStart = [&] { started = ReadFileText(run); };
  wizard.RunInstall();

  EXPECT_GE(attempts, 2);
  EXPECT_EQ(refused, 4 * attempts);
  EXPECT_EQ(started, "the package's run.exe");
  EXPECT_EQ(ShellStarts(), std::vector<std::string>{run});
  EXPECT_TRUE(MoveFileExW(wintext::ToWide(payload).c_str(), wintext::ToWide(run).c_str(), MOVEFILE_REPLACE_EXISTING));
}

// Windows' access lists cannot be made under Wine; what it shows of them is the Unix mode it makes
// of a list: one that lets Users read (not "Everyone") and nobody else in, where a file made
// without a list of its own gets the mode's "Everyone may read".
TEST_F(VouchedFiles, TheFolderItMakesAndTheUninstallRecordsGetAListOfTheirOwn) {
  const auto everyoneMayRead = [](const std::string& path) {
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(wintext::ToWide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, descriptor.Receive()) != ERROR_SUCCESS) {
      ADD_FAILURE() << path;
      return false;
    }
    LocalMemory<LPWSTR> text;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.Get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                         text.Receive(), nullptr);
    return std::wstring(text.Get()).find(L";;;WD)") != std::wstring::npos;
  };
  std::vector<PackedFile> files = {Installed(1, "app.exe", "app", kOverwrite)};
  WriteAppendedPackage({{"", "产品名称", "产品"},
                        {"Compile", "卸载程序", "启用", 2},
                        {"Compile", "卸载程序名称", "卸载 产品", 2},
                        {"Compile", "卸载程序存放位置", "指定安装位置\\" + rt + "\\uninst", 2}},
                       files, 0);
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  wizard.FParms.InstallDir = rt + "\\app";
  wizard.RunInstall();

  ASSERT_TRUE(FileExists(rt + "\\uninst\\卸载 产品.log"));
  for (const std::string& path : {rt, rt + "\\uninst", rt + "\\uninst\\卸载 产品.exe", rt + "\\uninst\\卸载 产品.log"}) {
    EXPECT_FALSE(everyoneMayRead(path)) << path;
  }
  EXPECT_TRUE(everyoneMayRead(rt + "\\app.exe"));
  // The uninstaller believes the log where it lies.
  EXPECT_FALSE(win32::WhoMayChange(rt + "\\uninst\\卸载 产品.log", nullptr, trust::TUse::Read));
}

}  // namespace engine_test
