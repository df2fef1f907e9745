#pragma once
// The uninstaller's command line.
//
//   (nothing)   ask, remove, tell
//   /S          silent: no question, no message; the exit code tells the outcome
//   /LOG=file   a log of the removal: UTF-8 text, or JSON lines when the name ends with ".jsonl"
//               (win32/RunLog.h)
//
// The copy that finishes the removal of the program itself is started with
//   /finish-removal HANDLE PROGRAM [FOLDER...]
// HANDLE: the decimal value of the original process's handle, inherited by the copy; PROGRAM: the
// original program file; FOLDERS: logged folders that held it, innermost first.

#include <cstdint>
#include <string>
#include <vector>

struct TCommandLine {
  bool Silent = false;
  std::string LogFile;                 // "/LOG=": empty when no log is wanted
  bool Finishing = false;
  std::uint64_t OriginalProcess = 0;   // Finishing: the inherited handle's value
  std::string Program;                 // Finishing: the program file to remove
  std::vector<std::string> Folders;    // Finishing: folders to remove when empty, innermost first
  std::string Wrong;                   // the first argument that is not understood; empty if none
};

// `arguments`: the words after the program name, as CommandLineToArgvW splits them (GBK).
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The finishing copy's arguments, each quoted so that CommandLineToArgvW gives it back unchanged.
std::string FinishingArguments(std::uint64_t originalProcess, const std::string& program,
                               const std::vector<std::string>& folders);

// One argument in double quotes, with backslashes before a quote (and at the end) doubled, as
// CommandLineToArgvW reads them back.
std::string QuoteArgument(const std::string& argument);
