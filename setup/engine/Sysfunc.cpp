#include "engine/Sysfunc.h"

#include <shellapi.h>

#include "engine/ParentConsole.h"
#include "engine/ProgramLaunch.h"
#include "engine/RunLog.h"
#include "engine/SetupError.h"
#include "platform/UserInterfaceStart.h"
#include "win32/Handles.h"
#include "win32/GbkWide.h"
#include "win32/ProgramStart.h"

std::string MsgCaption;

namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

bool gUnattended = false;

int UnattendedAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

// `logLine` is what the run log holds of the message.
int ShowBox(const std::string& text, UINT type, const std::string& logLine) {
  runlog::Step("message", "", "", logLine);
  if (gUnattended) {
    if ((type & MB_ICONMASK) == MB_ICONERROR) WriteToParentConsole(text);
    return UnattendedAnswer(type);
  }
  if (Hook()) return Hook()(text, MsgCaption, type);
  PrepareUserInterface();
  return MessageBoxW(GetActiveWindow(), wintext::ToWide(text).c_str(), wintext::ToWide(MsgCaption).c_str(),
                     type | MB_TASKMODAL);
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void SetUnattended(bool unattended) { gUnattended = unattended; }

bool Unattended() { return gUnattended; }

namespace {

std::string MessageLine(const std::string& text) { return "消息：" + text; }

std::string SettingMessageLine(const std::string& settingKey) {
  return "消息：安装包设置“" + settingKey + "”的内容（设置的内容不写入日志）";
}

}  // namespace

void ShowInfo(const std::string& text) { ShowBox(text, MB_OK | MB_ICONINFORMATION, MessageLine(text)); }

void ShowError(const std::string& text) { ShowBox(text, MB_OK | MB_ICONERROR, MessageLine(text)); }

bool AskQuestion(const std::string& text) {
  // No is the default: the question ends the work, and a second Enter must not answer it.
  return ShowBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, MessageLine(text)) == IDYES;
}

bool AskConfirm(const std::string& text) {
  return ShowBox(text, MB_OKCANCEL | MB_ICONINFORMATION, MessageLine(text)) == IDOK;
}

void ShowSettingInfo(const std::string& settingKey, const std::string& text) {
  ShowBox(text, MB_OK | MB_ICONINFORMATION, SettingMessageLine(settingKey));
}

void ShowSettingError(const std::string& settingKey, const std::string& text) {
  ShowBox(text, MB_OK | MB_ICONERROR, SettingMessageLine(settingKey));
}

void ProcessMessages() { win32::PumpMessages(); }

bool GetOSVersionInfo(TOSVersion& info) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&version)) return false;
#pragma GCC diagnostic pop
  info.MajorVersion = version.dwMajorVersion;
  info.MinorVersion = version.dwMinorVersion;
  info.BuildNumber = version.dwBuildNumber;
  return true;
}

bool RunAsAdmin(const std::string& fileName, const std::string& params, DWORD& exitCode) {
  TLaunchResult start = LaunchProgram({fileName, params, "", TLaunchWay::ShellRunAs});
  if (start.Error == ERROR_CANCELLED) throw SilentAbort();
  if (!start.Started() || !start.Process.Valid()) return false;
  win32::WaitForProgram(start.Process.Get(), INFINITE);
  GetExitCodeProcess(start.Process.Get(), &exitCode);
  return true;
}
