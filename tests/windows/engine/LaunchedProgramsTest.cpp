// Programs the install run starts: the system's helpers by full path, self-registering servers
// by explicit program name, registry scripts imported before they are deleted, component programs
// by phase, selection and registry test, and the wait for them.
#include "InstallActionsSupport.h"
#include "engine/FinishActions.h"
#include "engine/SetupError.h"
#include "engine/Sysfunc.h"
#include "engine/WinFiles.h"
#include "engine/WorkFolder.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

// Found by argument lookup, so beside the type.
static bool operator==(const TProgramLaunch& a, const TProgramLaunch& b) {
  return a.Application == b.Application && a.CommandLine == b.CommandLine && a.Directory == b.Directory &&
         a.Way == b.Way && a.Show == b.Show;
}
[[maybe_unused]] static void PrintTo(const TProgramLaunch& launch, std::ostream* out) {
  *out << "{" << testing::PrintToString(launch.Application) << ", " << testing::PrintToString(launch.CommandLine)
       << ", in " << testing::PrintToString(launch.Directory) << ", way " << static_cast<int>(launch.Way) << ", show "
       << launch.Show << "}";
}

namespace engine_test {
namespace {

// The command lines in a marker's record (each run adds its command line and its working folder).
std::vector<std::string> CommandLines(const std::string& record) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = record.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(record.substr(start, end - start));
  }
  std::vector<std::string> commandLines;
  for (std::size_t i = 0; i < lines.size(); i += 2) commandLines.push_back(lines[i]);
  return commandLines;
}

class LaunchedPrograms : public InstallActionsTest {
 protected:
  void TearDown() override {
    DeleteKeyTree(HKEY_CURRENT_USER, "Software\\" + unique);
    InstallActionsTest::TearDown();
  }
};

TEST_F(LaunchedPrograms, HelperProgramsAreNamedByFullPathAndKeepTheirCommandLines) {
  const std::string system = SystemFolder();
  const std::string windows = WindowsFolder();
  ASSERT_TRUE(FileExists(system + "\\regsvr32.exe")) << system;
  ASSERT_TRUE(FileExists(system + "\\msiexec.exe")) << system;
  ASSERT_TRUE(FileExists(windows + "\\regedit.exe")) << windows;

  takeOver = [](const TProgramLaunch&) { return true; };
  const std::string dll = "C:\\Program Files\\示例 工具\\服务.dll";
  const std::string exe = "C:\\Program Files\\示例 工具\\服务.exe";
  const std::string script = "C:\\Program Files\\示例 工具\\设置.reg";
  TInstallWizard::RegisterServer(dll, true);
  TInstallWizard::RegisterServer(dll, false);
  TInstallWizard::RegisterExeServer(exe, true);
  TInstallWizard::RegisterExeServer(exe, false);
  TInstallWizard::ImportRegFile(script);
  EXPECT_EQ(launches, (std::vector<TProgramLaunch>{
                          {system + "\\regsvr32.exe", "regsvr32.exe /s \"" + dll + "\"", ""},
                          {system + "\\regsvr32.exe", "regsvr32.exe /s /u \"" + dll + "\"", ""},
                          {exe, exe + " -Install", ""},
                          {exe, exe + " -unInstall", ""},
                          {windows + "\\regedit.exe", "Regedit /s \"" + script + "\"", ""},
                      }));
}

// Started from a command line alone, "...\My Server\srv.exe -Install" would run "...\My.exe".
TEST_F(LaunchedPrograms, ServerWithBlanksInItsPathRunsItselfNotAShorterPrefix) {
  const std::string server = PlaceMarker(folder + "My Server\\srv.exe");
  const std::string decoy = PlaceMarker(folder + "My.exe");
  TInstallWizard::RegisterExeServer(server, true);
  ASSERT_TRUE(WaitForFile(server + ".ran", 20000));
  TInstallWizard::RegisterExeServer(server, false);
  for (int i = 0; i < 1000 && CommandLines(MarkerRecord(server)).size() < 2; ++i) Sleep(20);
  EXPECT_EQ(CommandLines(MarkerRecord(server)),
            (std::vector<std::string>{server + " -Install", server + " -unInstall"}));
  EXPECT_FALSE(FileExists(decoy + ".ran"));
}

// An unregistration runs before the server's file is replaced: the run goes on only once the
// server has ended, so the copy never meets a file it still holds. A registration is not waited for.
TEST_F(LaunchedPrograms, UnregistrationIsWaitedForAndRegistrationIsNot) {
  const std::string server = PlaceMarker(folder + "慢 服务\\srv.exe");
  WriteFileText(server + ".sleep", "800");
  DWORD start = GetTickCount();
  TInstallWizard::RegisterExeServer(server, false);
  EXPECT_GE(GetTickCount() - start, 750u);
  EXPECT_TRUE(FileExists(server + ".ran"));

  start = GetTickCount();
  TInstallWizard::RegisterExeServer(server, true);
  EXPECT_LT(GetTickCount() - start, 750u);
  EXPECT_TRUE(WaitForFile(server + ".ran", 20000));
  for (int i = 0; i < 1000 && CommandLines(MarkerRecord(server)).size() < 2; ++i) Sleep(20);
  EXPECT_EQ(CommandLines(MarkerRecord(server)),
            (std::vector<std::string>{server + " -unInstall", server + " -Install"}));
}

// The registry editor has read the script by the time ImportRegFile returns, so the run can
// delete it at once.
TEST_F(LaunchedPrograms, RegistryScriptIsImportedBeforeImportReturns) {
  const std::string script = folder + "注册 脚本.reg";
  WriteFileText(script, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\" + unique +
                            "\\Imported]\r\n\"Name\"=\"Value\"\r\n\"Number\"=dword:0000002a\r\n");
  TInstallWizard::ImportRegFile(script);
  EXPECT_EQ(ReadRawValue(HKEY_CURRENT_USER, "Software\\" + unique + "\\Imported", "Name").Bytes, RegSzBytes("Value"));
  EXPECT_EQ(ReadRawValue(HKEY_CURRENT_USER, "Software\\" + unique + "\\Imported", "Number").Bytes,
            std::string("\x2a\0\0\0", 4));
  EXPECT_TRUE(DeleteFileGbk(script));
}

// The bytes of a Unicode script file: byte-order mark and UTF-16 LE of the GBK text.
std::string UnicodeScriptBytes(const std::string& gbk) {
  const std::wstring wide = wintext::ToWide(gbk);
  std::string bytes("\xFF\xFE", 2);
  for (wchar_t unit : wide) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

// The registry editor reads an ANSI script in the system's code page, so on an English system
// (code page 1252) GBK names would arrive garbled unless the script reaches it in the Unicode
// format. Runs in the usual Chinese setting and once more under an English locale (a test entry
// of its own sets EXPECTED_ANSI_CODE_PAGE=1252 to make sure the locale took effect).
TEST_F(LaunchedPrograms, RegistryScriptNamesArriveRightOnThisCodePage) {
  char expected[16] = {};
  if (GetEnvironmentVariableA("EXPECTED_ANSI_CODE_PAGE", expected, sizeof expected) > 0) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::stoul(expected)));
  }
  const struct {
    const char* name;
    bool unicode;
    const char* expandableBytes;  // "%中%" as the script's format carries it
  } cases[] = {
      {"ansi", false, "25,d6,d0,25,00"},
      {"unicode", true, "25,00,2d,4e,25,00,00,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = "Software\\" + unique + "\\导入 " + c.name + "\\運行";
    const std::string text = std::string(c.unicode ? "Windows Registry Editor Version 5.00" : "REGEDIT4") +
                             "\r\n\r\n[HKEY_CURRENT_USER\\" + key + "]\r\n\"名称\"=\"中文 值\"\r\n" +
                             "\"路径\"=hex(2):" + c.expandableBytes + "\r\n";
    const std::string script = folder + "脚本 " + c.name + ".reg";
    WriteFileText(script, c.unicode ? UnicodeScriptBytes(text) : text);
    TInstallWizard::ImportRegFile(script);
    EXPECT_EQ(ReadRawValue(HKEY_CURRENT_USER, key, "名称").Bytes, RegSzBytes("中文 值"));
    const RawValue expandable = ReadRawValue(HKEY_CURRENT_USER, key, "路径");
    EXPECT_EQ(expandable.Type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(expandable.Bytes, RegSzBytes("%中%"));
    // The script itself is left for the caller; a Unicode one is imported as it stands, an ANSI
    // one through a copy in the work folder that is gone afterwards.
    EXPECT_TRUE(FileExists(script));
    ASSERT_EQ(launches.size(), 1u);
    const std::string& line = launches[0].CommandLine;
    const std::string imported = line.substr(12, line.size() - 13);  // inside Regedit /s "..."
    if (c.unicode) {
      EXPECT_EQ(imported, script);
    } else {
      EXPECT_EQ(imported.rfind(GetWorkDir(), 0), 0u) << imported;
      EXPECT_FALSE(FileExists(imported)) << imported;
    }
    launches.clear();
  }
}

TEST_F(LaunchedPrograms, ExecuteAndWaitReturnsWhenTheProgramHasEnded) {
  const std::string program = PlaceMarker(folder + "组件 程序\\setup.exe");
  const DWORD start = GetTickCount();
  TInstallWizard::ExecuteAndWait(program, "--sleep 800");
  EXPECT_GE(GetTickCount() - start, 750u);
  // Started in its own folder, with the parameters after its name.
  const std::string record = MarkerRecord(program);
  EXPECT_NE(record.find("--sleep 800\r\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\r\n" + folder + "组件 程序\r\n"), std::string::npos) << record;
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], (TProgramLaunch{program, "--sleep 800", folder + "组件 程序\\", TLaunchWay::ShellDefault}));
}

TEST_F(LaunchedPrograms, ExecuteAndWaitStopsWaitingWhenTheApplicationEnds) {
  const std::string program = PlaceMarker(folder + "slow.exe");
  engine->QuitSetup();
  const DWORD start = GetTickCount();
  TInstallWizard::ExecuteAndWait(program, "--sleep 3000");
  EXPECT_LT(GetTickCount() - start, 2000u);
  // The quit request stays for the message loop that owns it; take it away from this thread.
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  EXPECT_TRUE(WaitForFile(program + ".ran", 20000));
}

TEST_F(LaunchedPrograms, ProgramThatCannotStartIsPassedOver) {
  EXPECT_NO_THROW(TInstallWizard::ExecuteAndWait(folder + "missing.exe", ""));
}

TEST_F(LaunchedPrograms, ShellOpenStartsTheFileInItsFolder) {
  const std::string program = PlaceMarker(folder + "打开 测试\\open.exe");
  TInstallWizard::ShellOpen(program);
  ASSERT_TRUE(WaitForFile(program + ".ran", 20000));
  const std::string record = MarkerRecord(program);
  EXPECT_NE(record.find("\r\n" + folder + "打开 测试\r\n"), std::string::npos) << record;
}

// Every way setup starts something passes the one seam, saying how Windows is to start it; what
// the seam answers is what the caller sees.
TEST_F(LaunchedPrograms, EveryStartPassesTheOneSeamWithItsWay) {
  takeOver = [](const TProgramLaunch&) { return true; };
  const std::string program = folder + "程序 目录\app.exe";
  StartProgram(program, "\"" + program + "\" -x");
  ShellStartProgram(program, "-y", folder);
  TInstallWizard::ShellOpen(folder + "说明.txt");
  OpenWebPage("http://www.example.test/");
  DWORD exitCode = 7;
  EXPECT_FALSE(RunAsAdmin(program, "-1 /S", exitCode));  // taken over without a process to wait for
  EXPECT_EQ(exitCode, 7u);
  EXPECT_EQ(launches, (std::vector<TProgramLaunch>{
                          {program, "\"" + program + "\" -x", "", TLaunchWay::Direct},
                          {program, "-y", folder, TLaunchWay::ShellDefault},
                          {folder + "说明.txt", "", folder, TLaunchWay::ShellOpen},
                          {"http://www.example.test/", "", "", TLaunchWay::ShellOpen, SW_SHOWMAXIMIZED},
                          {program, "-1 /S", "", TLaunchWay::ShellRunAs},
                      }));

  // The user refused the elevation prompt: the start says so and the run ends quietly.
  SetProgramLaunchHook([](const TProgramLaunch&, TLaunchResult& result) {
    result.Error = ERROR_CANCELLED;
    return true;
  });
  EXPECT_FALSE(LaunchProgram({program, "", "", TLaunchWay::ShellRunAs}).Started());
  EXPECT_THROW(RunAsAdmin(program, "", exitCode), SilentAbort);
}

TEST_F(LaunchedPrograms, ComponentsRunByPhaseSelectionAndRegistryTest) {
  const std::string checkKey = "HKEY_CURRENT_USER\\Software\\" + unique + "\\Check";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wintext::ToWide("Software\\" + unique + "\\Check").c_str(), 0, nullptr,
                            0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExW(key, L"Installed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);

  struct Component {
    std::string Name;
    std::uint8_t Phase;
    std::string CheckKey, CheckValue;
    bool RunsInPhase0, RunsInPhase1;
  };
  const std::vector<Component> components = {
      {"运行库", 0, "", "", true, false},
      {"补丁", 1, "", "", false, true},
      {"未选", 0, "", "", false, false},
      {"已装", 0, checkKey, "Installed", false, false},
      {"缺值", 0, checkKey, "Missing", true, false},
      {"缺键", 0, checkKey + "\\Nowhere", "Installed", true, false},
      {"Viewer", 0, "", "", true, false},
  };
  std::vector<std::string> programs;
  for (const Component& c : components) {
    TCOMPILE_COMPONENT_DATA record;
    record.Name = c.Name;
    record.FileName = PlaceMarker(folder + "组件\\" + c.Name + ".exe");
    record.RunPhase = c.Phase;
    record.CheckKey = c.CheckKey;
    record.CheckValue = c.CheckValue;
    engine->FInfo->FComponentList.push_back(record);
    programs.push_back(record.FileName);
  }
  TCOMPILE_COMPONENT_DATA package;
  package.Name = "数据库 引擎";
  package.FileName = folder + "组件\\引擎.MSI";
  engine->FInfo->FComponentList.push_back(package);
  // Names compare ignoring ASCII case; a name with a blank is quoted in the list.
  engine->FParms.Components = "运行库,补丁,已装,缺值,缺键,VIEWER,\"数据库 引擎\"";
  takeOver = [](const TProgramLaunch& launch) { return ExtractFileName(launch.Application) == "msiexec.exe"; };

  engine->RunComponents(0);
  for (std::size_t i = 0; i < components.size(); ++i) {
    EXPECT_EQ(!MarkerRecord(programs[i]).empty(), components[i].RunsInPhase0) << components[i].Name;
  }
  const std::string system = SystemFolder();
  ASSERT_FALSE(launches.empty());
  EXPECT_EQ(launches.back(),
            (TProgramLaunch{system + "\\msiexec.exe", "/i \"" + package.FileName + "\"", system + "\\", TLaunchWay::ShellDefault}));
  EXPECT_EQ(launches.size(), 5u);

  launches.clear();
  engine->RunComponents(1);
  for (std::size_t i = 0; i < components.size(); ++i) {
    EXPECT_EQ(!MarkerRecord(programs[i]).empty(), components[i].RunsInPhase0 || components[i].RunsInPhase1)
        << components[i].Name;
  }
  EXPECT_EQ(launches, (std::vector<TProgramLaunch>{{programs[1], "", folder + "组件\\", TLaunchWay::ShellDefault}}));
}

}  // namespace
}  // namespace engine_test
