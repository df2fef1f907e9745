#pragma once
// System helpers shared by the whole program: the message boxes, elevated launching, the
// Windows version, and letting the user interface breathe during long work.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>

// Caption of every message box: the product name once the package is loaded, empty before.
extern std::string MsgCaption;

// Information box with OK.
void ShowInfo(const std::string& text);
// Error box with OK, for what ends the program.
void ShowError(const std::string& text);
// Yes/No question box with No as the default button; true only when the user chose Yes.
bool AskQuestion(const std::string& text);
// OK/Cancel box with the information icon; true only when the user chose OK.
bool AskConfirm(const std::string& text);
// The same boxes for a text that is a package setting's value (the messages before and after
// the install, the install-folder search's message): the run log names the setting
// (`settingKey`, such as "安装前，弹出信息提示") instead of holding its text, which may carry
// anything the package's author wrote.
void ShowSettingInfo(const std::string& settingKey, const std::string& text);
void ShowSettingError(const std::string& settingKey, const std::string& text);

// A run without a person (setup /S): no message box is shown, each is answered as a person
// pressing its safe button would: OK, Cancel of OK/Cancel, No of Yes/No. Error texts go to the
// parent console. In every run each message's text is also written to the run's log (a setting's
// text only by the setting's name).
void SetUnattended(bool unattended);
bool Unattended();

// Tests replace the modal box: the hook receives text, caption and MessageBox type flags and
// returns the button id (IDOK, IDYES, ...). An empty hook restores the real box.
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);

// Dispatches the window messages waiting for this thread, so windows repaint and respond during
// long work.
void ProcessMessages();

// The Windows version as the program sees it (manifested up to Windows 10).
struct TOSVersion {
  DWORD MajorVersion = 0;
  DWORD MinorVersion = 0;
  DWORD BuildNumber = 0;
};
bool GetOSVersionInfo(TOSVersion& info);

// Starts `fileName` with administrator rights ("runas") and waits for it while processing
// messages; `exitCode` receives its exit code. Throws SilentAbort when the user refuses the
// elevation prompt. When Windows starts no process for another reason, returns false at once
// and leaves `exitCode` alone.
bool RunAsAdmin(const std::string& fileName, const std::string& params, DWORD& exitCode);
