#pragma once
// A throwaway folder and a package file in it, and an engine loaded from it, for the engine's
// tests under Wine. Chinese literals are GBK at run time.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/InstallWizard.h"
#include "engine/SysCompile.h"
#include "engine/Sysfunc.h"
#include "format/SettingsBlock.h"
#include "../../native/PackageTestSupport.h"

namespace engine_test {

struct Setting {
  std::string Section, Key, Value;
  std::uint8_t Kind = 0;
};

// One file entry and, for types 0 and 2-4, its data.
struct PackedFile {
  format::TCOMPILE_FILE_DATA Entry;
  format::Bytes Data;
};

PackedFile SupportFile(std::uint32_t fileNo, format::file_type::FileType type, const std::string& buildPath, const std::string& text);

// The UninstallKey of the test's packages: one per test, since the tests of a program run side by
// side in one prefix and two setups of one key keep each other out (SetupMutex.h).
std::string TestUninstallKey();

// Reads a whole file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

class EngineTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The settings block and the modules of a package.
  format::PackageInfo Parts(const std::vector<Setting>& settings, const std::vector<PackedFile>& files) const;
  // Writes an appended package as the running program ("setup.exe" in the test folder): ExePath
  // and ExeDir point at it.
  void WriteAppendedPackage(const std::vector<Setting>& settings, const std::vector<PackedFile>& files,
                            std::uint8_t method = 1);
  void UseProgram(const std::string& path);
  // A new engine, the one Engine() returns.
  TInstallWizard& NewEngine();

  // Registry and shortcut records the next package carries besides its files.
  std::vector<format::TCOMPILE_REG_DATA> registryRecords;
  std::vector<format::TCOMPILE_SHOTCUT_DATA> shortcutRecords;
  std::string folder;  // the test's own folder, with trailing backslash
  std::unique_ptr<TInstallWizard> engine;
  struct Box {
    std::string Text, Caption;
    UINT Type;
  };
  std::vector<Box> boxes;  // message boxes shown, in order
  int boxAnswer = IDOK;
};

}  // namespace engine_test
