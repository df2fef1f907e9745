#pragma once
// Process-wide state of the engine unit, alive for the whole program, and the temporary-folder
// helpers.

#include <string>
#include <vector>

// Folder of the running program, with trailing backslash; full path of the program.
extern std::string ExeDir;
extern std::string ExePath;
// Disc mode: the source medium's folder, ending with a backslash; empty otherwise.
extern std::string DiscPath;

// Sets ExeDir and ExePath from the running module. Throws SetupError when GBK cannot hold the
// path and the volume gives no short form that it can (see GbkPathFromWindows).
void InitProgramPaths();

// Files written to the temporary folder (auxiliary modules, support files). Each is deleted, in
// list order, when the list goes at program exit; failures are ignored and folders stay.
class TTempFiles {
 public:
  TTempFiles() = default;
  ~TTempFiles() { DeleteAll(); }
  TTempFiles(const TTempFiles&) = delete;
  TTempFiles& operator=(const TTempFiles&) = delete;

  void Add(const std::string& path) { files_.push_back(path); }
  const std::vector<std::string>& Items() const { return files_; }
  void DeleteAll();

 private:
  std::vector<std::string> files_;
};
extern TTempFiles TempFiles;

// The temporary folder as Windows gives it (in its short form when GBK cannot hold it), ending
// with a backslash. Throws SetupError as GbkPathFromWindows does.
std::string GetTempDir();
// A new GUID in registry form without braces: 36 characters, uppercase hexadecimal, 8-4-4-4-12.
std::string NewGuidName();
