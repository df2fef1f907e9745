#include "engine/FinishActions.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/Sysfunc.h"
#include "settings/LogText.h"
#include "win32/Handles.h"
#include "win32/GbkWide.h"

// A value without its second item (caption and target are written together) names nothing to do.
// The log names a target that is a web address by its host only (settings/LogText.h).
void RunAfterInstallActions(TInstallWizard& engine) {
  const TCompileInfo& info = *engine.FInfo;
  if (engine.FParms.RunApp) {
    std::string target = TCompileInfo::GetActionTarget(info.GetRunApplication());
    if (!target.empty()) {
      runlog::Write("启动应用程序：" + AddressForLog(target));
      TInstallWizard::ShellOpen(target);
    }
  }
  if (engine.FParms.OpenReadme) {
    std::string target = TCompileInfo::GetActionTarget(info.GetOpenReadme());
    if (!target.empty()) {
      runlog::Write("打开说明文件：" + AddressForLog(target));
      TInstallWizard::ShellOpen(target);
    }
  }
  if (engine.FParms.SetHomePage) {
    std::string address = TCompileInfo::GetActionTarget(info.GetHomePage());
    if (!address.empty()) {
      runlog::Write("设置浏览器主页（设置默认主页）：" + AddressForLog(address));
      TInstallWizard::WriteStartPage(address);
    }
  }
}

void OpenWebPage(const std::string& url) {
  const std::wstring file = wintext::ToWide(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWMAXIMIZED;
  RunShellExecute(info);
}

void RestartWindows() {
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
  ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED);
}
