#include "ServerUnregistration.h"

#include <windows.h>

#include "win32/Handles.h"
#include "win32/ProgramStart.h"
#include "win32/ServerRegistration.h"

namespace {

// A server that takes longer than the limit has hung; the removal goes on without it (its file is
// then most likely in use, and reported).
void RunAndWait(const std::string& application, const std::string& commandLine) {
  UniqueHandle process = win32::StartProgram(application, commandLine);
  if (process.Valid()) WaitForSingleObject(process.Get(), win32::kServerRegistrationLimitMs);
}

}  // namespace

void UnregisterComServer(const std::string& path) {
  const std::string program = win32::RegistrationProgram();
  if (!program.empty()) RunAndWait(program, win32::ComServerCommandLine(path, false));
}

void UnregisterSelfInstallingServer(const std::string& path) {
  RunAndWait(path, win32::SelfRegisteringServerCommandLine(path, false));
}
