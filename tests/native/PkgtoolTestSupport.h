#pragma once
// A scratch folder and small file helpers for the pkgtool tests.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "format/Bytes.h"

namespace pkgtool_test {

// A fresh folder under the system's temporary folder, removed with everything in it. Its name
// holds a blank, so every test also shows that paths with blanks are handled.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / std::filesystem::u8path(name); }

 private:
  std::filesystem::path path_;
};

// What a program run by RunProgram did. `status` is its exit code, or 128 + the signal that
// ended it.
struct ProgramResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Starts `arguments` (the program's path or a name found on PATH, then its arguments) without a
// shell, so blanks and quotes in paths reach it as they are; its output goes to the two files.
// Returns the process id.
int StartProgram(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                 const std::filesystem::path& err);

// Waits for a started program; exit code, or 128 + signal.
int WaitForProgram(int processId);

ProgramResult RunProgram(const std::vector<std::string>& arguments);

// `text` as one word for sh: in single quotes, inner single quotes written as '\''.
std::string ShellQuote(const std::string& text);

// The settings a package that installs into its install folder needs, which the checks of
// meaning ask for: the product name and the default install folder.
nlohmann::json InstallFolderSettings();

void WriteFile(const std::filesystem::path& path, const format::Bytes& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
format::Bytes ReadFile(const std::filesystem::path& path);

}  // namespace pkgtool_test
