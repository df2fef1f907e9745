#pragma once
// `pkgtool winget INSTALLER --url URL [--id ID] [--license TEXT] [--description TEXT]
//  [--locale LOCALE] [-o DIR]`: the three winget manifests of a built installer (WingetManifest.h),
// printed one after another, or written into DIR as the files winget validate and winget-pkgs
// take. What the manifests say comes from the installer itself: its package's settings (product
// name and version, author and website, the UninstallKey), its machine type and its SHA-256.

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pkgtool {

// A wrong command line; main prints the command's usage after it.
class WingetUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exit code when winget would refuse what the installer's settings give: each reason is
// printed, nothing is written. (pkgtool's "cannot be made as asked".)
constexpr int kWingetRefused = 5;

// Runs the command; `args` follow the command's name. Returns 0 or kWingetRefused. Throws
// WingetUsageError, IoError, format::FormatError.
int RunWinget(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pkgtool
