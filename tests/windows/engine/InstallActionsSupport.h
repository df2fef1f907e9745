#pragma once
// A fixture for the install steps that touch the shell, the registry and other programs: an
// engine with its uninstall recorder, program starts watched through the launch hook, the marker
// program written out on demand, and registry values read back raw.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/ProgramLaunch.h"
#include "engine/UnsLib.h"

namespace engine_test {

// A registry value as stored.
struct RawValue {
  bool Exists = false;
  DWORD Type = REG_NONE;
  std::string Bytes;
};
RawValue ReadRawValue(HKEY root, const std::string& subkey, const std::string& name);
bool KeyExists(HKEY root, const std::string& subkey);
// Removes a key with everything below it; quiet when it does not exist.
void DeleteKeyTree(HKEY root, const std::string& subkey);
// GBK text as REG_SZ bytes: UTF-16 with its terminating NUL.
std::string RegSzBytes(const std::string& text);

// Whether `path` appears within `milliseconds`.
bool WaitForFile(const std::string& path, DWORD milliseconds);

class InstallActionsTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the marker program (see MarkerProgram.cpp) to `path` and returns the path.
  std::string PlaceMarker(const std::string& path);
  // What the marker program at `path` recorded (its ".ran" file); empty when it did not run.
  static std::string MarkerRecord(const std::string& path);

  // Program starts the hook saw, in order. Starts for which `takeOver` says true are not carried
  // out; by default none is taken over.
  std::vector<TProgramLaunch> launches;
  std::function<bool(const TProgramLaunch&)> takeOver;

  // A name no other test of this run uses, for keys, folders and shortcuts in the shared prefix.
  std::string unique;
  format::UninstallFileList& Logged() { return engine->FUnsLib->FFileList; }
};

}  // namespace engine_test
