#pragma once
// A throwaway installation for the uninstaller's tests under Wine: a folder of the test's own on
// drive C:, a registry key of its own under HKEY_CURRENT_USER, and the uninstaller's program file
// and log inside the folder. Chinese literals are GBK at run time.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Uninstaller.h"
#include "format/UninstallLog.h"

namespace uninstaller_test {

// GBK file contents; empty when the file cannot be read.
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
void WriteFileBytes(const std::string& path, const format::Bytes& bytes);
void MakeFolder(const std::string& path);
bool Exists(const std::string& path);

// Registry helpers under a full key path ("HKEY_CURRENT_USER\..." or "HKEY_LOCAL_MACHINE\...").
void SetString(const std::string& key, const std::string& name, const std::string& value);  // "@": default
void SetDword(const std::string& key, const std::string& name, DWORD value);
void SetBinary(const std::string& key, const std::string& name, const format::Bytes& value);
void MakeKey(const std::string& key);
bool KeyExists(const std::string& key);
bool ValueExists(const std::string& key, const std::string& name);  // "@": default
std::string StringValue(const std::string& key, const std::string& name);
void DeleteTree(const std::string& key);

// Writes one of the programs the test program carries as a resource to `path`.
void WriteResource(const wchar_t* name, const std::string& path);

// The text of a UTF-16 record file written by the helper programs, as GBK.
std::string ReadRecord(const std::string& path);

class UninstallTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's folder (C:\卸载测试\<test name>, no trailing backslash) and its registry key
  // (HKEY_CURRENT_USER\Software\卸载测试\<test name>), both empty at the start.
  std::string root;
  std::string regRoot;
  // The uninstaller's program file and log: <root>\App\卸载 测试软件.exe and .log. The program file
  // is a placeholder; the in-process run never starts it.
  std::string app;
  std::string program;
  std::string logPath;
  // The Windows uninstall entry's key name and full key path for this test.
  std::string uninstallKey;
  std::string entryKey;

  // A log whose head names the product and this test's uninstall entry.
  format::UninstallLog NewLog() const;
  void WriteLog(const format::UninstallLog& log);
  // Writes the uninstall entry as the installer does, naming `program`.
  void WriteUninstallEntry();

  // Runs the uninstall in-process. Questions are answered with `answer`; questions and messages
  // are collected.
  TUninstallOutcome Run(bool silent = true);

  bool answer = true;
  // The shell folders the run counts as the installation's: <root>\Links, where the tests keep
  // their shortcut files.
  std::vector<std::string> shellFolders;
  int shellFolderLookups = 0;  // how often the run asked for them
  struct Box {
    std::string Text, Caption;
    bool Question = false;
    bool Problem = false;
  };
  std::vector<Box> boxes;
  // What the run handed over for the program's own removal.
  bool programHandedOver = false;
  std::vector<std::string> programFolders;
};

}  // namespace uninstaller_test
