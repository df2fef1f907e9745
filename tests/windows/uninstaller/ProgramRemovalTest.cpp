// The real program: started like Windows starts it from the list of installed programs, silently,
// it removes the installation, its log, its own file and the logged folder that held it (through
// the finishing copy in a protected temporary folder), and tells the outcome in its exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include "win32/Handles.h"
#include "UninstallerTestSupport.h"
#include "win32/GbkWide.h"

using namespace uninstaller_test;

namespace {

DWORD RunProgram(const std::string& program, const std::string& arguments) {
  std::wstring line = wintext::ToWide("\"" + program + "\" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(wintext::ToWide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
    return 0xFFFFFFFF;
  }
  UniqueHandle thread(started.hThread);
  UniqueHandle process(started.hProcess);
  WaitForSingleObject(process.Get(), 60000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

bool GoneWithin(const std::string& path, int milliseconds) {
  for (int waited = 0; waited < milliseconds && Exists(path); waited += 100) Sleep(100);
  return !Exists(path);
}

class UninstallProgram : public UninstallTest {
 protected:
  void SetUp() override {
    UninstallTest::SetUp();
    WriteResource(L"UNINSTALL", program);
    WriteFileText(app + "\\app.exe", "MZ app");
    WriteUninstallEntry();
    log = NewLog();
    log.Files = {{app, 1, 0}, {app + "\\app.exe", 0, 0}};
  }
  format::UninstallLog log;
};

}  // namespace

TEST_F(UninstallProgram, SilentRunRemovesTheInstallationAndItself) {
  WriteLog(log);
  EXPECT_EQ(RunProgram(program, "/S"), static_cast<DWORD>(TUninstallExit::Done));
  EXPECT_FALSE(Exists(app + "\\app.exe"));
  EXPECT_FALSE(Exists(logPath));
  EXPECT_FALSE(KeyExists(entryKey));
  // The finishing copy waits for the program to end, then deletes it and its folder.
  EXPECT_TRUE(GoneWithin(program, 20000));
  EXPECT_TRUE(GoneWithin(app, 5000));
  // That the copy goes at the next start of Windows is shown end to end (test_uninstall.py): here
  // other tests' programs start Wine sessions in the same prefix, and each start carries out the
  // pending deletions.
}

TEST_F(UninstallProgram, ExitCodesTellTheOutcome) {
  const struct {
    const char* name;
    const char* arguments;
    bool writeLog;
    bool userFile;
    TUninstallExit exit;
  } cases[] = {
      {"an argument it does not know", "/S /X", true, false, TUninstallExit::Refused},
      {"no log", "/S", false, false, TUninstallExit::Refused},
      {"a file the user added", "/s", true, true, TUninstallExit::ItemsLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.writeLog) WriteLog(log);
    if (c.userFile) WriteFileText(app + "\\mine.txt", "mine");
    EXPECT_EQ(RunProgram(program, c.arguments), static_cast<DWORD>(c.exit));
    if (c.exit == TUninstallExit::Refused) {
      EXPECT_TRUE(Exists(app + "\\app.exe"));
      EXPECT_TRUE(KeyExists(entryKey));
      EXPECT_TRUE(Exists(program));
    } else {
      EXPECT_FALSE(Exists(app + "\\app.exe"));
      EXPECT_TRUE(GoneWithin(program, 20000));
      EXPECT_TRUE(Exists(app + "\\mine.txt"));
    }
  }
}
