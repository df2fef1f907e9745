#include "engine/FinishActions.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/InstallWizard.h"
#include "engine/ProgramLaunch.h"
#include "engine/RunLog.h"
#include "engine/Sysfunc.h"
#include "engine/WinFiles.h"
#include "settings/LogText.h"
#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace {

// Opens a finish action's target with the shell. setup has administrator rights, which the
// program the shell starts inherits: a file is opened only when setup can vouch for it (the
// application, or the readme whose type picks the program and which may carry what it runs).
void OpenTarget(TInstallWizard& engine, const std::string& target, const char* logged, const char* action) {
  win32::THeldFile held;
  if (FileExists(target)) {
    held = engine.VouchedFile(target, action);
    if (!held.Valid()) return;
  }
  const std::string shown = AddressForLog(target);
  runlog::Step("finish", shown, "done", logged + shown);
  TInstallWizard::ShellOpen(target);
}

}  // namespace

// A value without its second item (caption and target are written together) names nothing to do.
// The log names a target that is a web address by its host only (settings/LogText.h).
void RunAfterInstallActions(TInstallWizard& engine) {
  const TCompileInfo& info = *engine.FInfo;
  if (engine.FParms.RunApp) {
    std::string target = TCompileInfo::GetActionTarget(info.GetRunApplication());
    if (!target.empty()) OpenTarget(engine, target, "启动应用程序：", "启动应用程序");
  }
  if (engine.FParms.OpenReadme) {
    std::string target = TCompileInfo::GetActionTarget(info.GetOpenReadme());
    if (!target.empty()) OpenTarget(engine, target, "打开说明文件：", "打开说明文件");
  }
  if (engine.FParms.SetHomePage) {
    std::string address = TCompileInfo::GetActionTarget(info.GetHomePage());
    if (!address.empty()) {
      const std::string shown = AddressForLog(address);
      runlog::Step("finish", shown, "done", "设置浏览器主页（设置默认主页）：" + shown);
      TInstallWizard::WriteStartPage(address);
    }
  }
}

void OpenWebPage(const std::string& url) { LaunchProgram({url, "", "", TLaunchWay::ShellOpen, SW_SHOWMAXIMIZED}); }

std::string RestartWindows() {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    UniqueHandle owned(token);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
      AdjustTokenPrivileges(owned.Get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
  }
  if (ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED)) return {};
  return SystemErrorText(GetLastError());
}
