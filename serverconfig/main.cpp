// serverconfig: the server settings window. Exit codes: 0 when the window was closed, 1 when it
// could not be created.
#include "serverconfig/FileAccess.h"
#include "win32/GbkWide.h"
#include "serverconfig/Unit1.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

enum ExitCode : int {
  kExitClosed = 0,
  kExitStartFailed = 1,
};

// 程序无法启动：(the program cannot start:)
constexpr char kStartFailed[] = "\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xA3\xBA";

int Run(int showCommand) {
  ComApartment apartment;
  serverconfig::TForm1 form(serverconfig::ProgramFolder());
  form.Show(showCommand);
  MSG message;
  while (form.IsOpen() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab moves between the edit boxes and buttons.
    if (IsDialogMessageW(form.Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return kExitClosed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  try {
    return Run(showCommand);
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, wintext::ToWide(kStartFailed + std::string(error.what())).c_str(), L"serverconfig",
                MB_OK | MB_ICONERROR);
  } catch (...) {
    MessageBoxW(nullptr, wintext::ToWide(kStartFailed).c_str(), L"serverconfig", MB_OK | MB_ICONERROR);
  }
  return kExitStartFailed;
}
