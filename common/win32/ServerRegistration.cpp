#include "win32/ServerRegistration.h"

#include "win32/ProgramStart.h"

namespace win32 {

std::string RegistrationProgram() {
  const std::string system = SystemFolder();
  return system.empty() ? std::string() : system + "\\regsvr32.exe";
}

std::string ComServerCommandLine(const std::string& path, bool doRegister) {
  return std::string("regsvr32.exe ") + (doRegister ? "/s" : "/s /u") + " \"" + path + "\"";
}

std::string SelfRegisteringServerCommandLine(const std::string& path, bool doRegister) {
  return path + (doRegister ? " -Install" : " -unInstall");
}

}  // namespace win32
