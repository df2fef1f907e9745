#include "ServerUnregistration.h"

#include <windows.h>

#include "win32/Handles.h"
#include "win32/ProgramStart.h"
#include "win32/GbkWide.h"

namespace {

// A server that takes longer than this has hung; the removal goes on without it (its file is then
// most likely in use, and reported).
constexpr DWORD kServerLimitMs = 60000;

void RunAndWait(const std::string& application, const std::string& commandLine) {
  UniqueHandle process = win32::StartProgram(application, commandLine);
  if (process.Valid()) WaitForSingleObject(process.Get(), kServerLimitMs);
}

}  // namespace

void UnregisterComServer(const std::string& path) {
  const std::string system = win32::SystemFolder();
  if (system.empty()) return;
  // Two separate switches: not every registration program reads "/s/u" as both (Wine's takes it
  // for the name of a library and unregisters nothing).
  RunAndWait(system + "\\regsvr32.exe", "regsvr32.exe /s /u \"" + path + "\"");
}

void UnregisterSelfInstallingServer(const std::string& path) { RunAndWait(path, path + " -unInstall"); }
