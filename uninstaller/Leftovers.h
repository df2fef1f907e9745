#pragma once
// What stayed on the machine although the log names it, and why; the closing message lists them.

#include <string>
#include <utility>
#include <vector>

enum class TLeftReason {
  InUse,              // another program has the file open (or runs it)
  NotEmpty,           // a folder or key that still holds something
  Link,               // the item, or a folder above it, is a junction or symbolic link
  WrongKind,          // a folder where the log names a file, or the other way round
  NotFullPath,        // the log's path does not name one place (relative, wildcards)
  OtherInstallation,  // the Windows uninstall entry now names another uninstaller
  Outside,            // the log names it outside what the installation owns: it is not touched
  NotUnregistered,    // the file went, but its server registration was not undone; Detail says why
  OtherProgram,       // a Run value that now starts a program of another installation
  Failed,             // Windows refused; Error holds its code
};

struct TLeftover {
  TLeftover() = default;
  TLeftover(std::string item, TLeftReason reason, unsigned long error = 0, std::string detail = std::string())
      : Item(std::move(item)), Reason(reason), Error(error), Detail(std::move(detail)) {}

  std::string Item;  // a path, or a registry key path with its value name
  TLeftReason Reason = TLeftReason::Failed;
  unsigned long Error = 0;  // the Windows error code behind Failed
  std::string Detail;       // NotUnregistered: why the server was not started
};

// "item（reason）" lines for the closing message, at most `limit` of them, then a line that says
// how many more there are.
std::string LeftoverLines(const std::vector<TLeftover>& items, std::size_t limit = 20);

// The reason in words (Chinese, GBK); for Failed, Windows' own text for the error code.
std::string ReasonText(const TLeftover& item);
