// Names in packages come from anywhere: the name checks must take any bytes, and what they let
// through must never climb out of its folder; a name made valid must pass the check. The
// canonical install folder of any text is refused or is its own canonical form, every piece a
// name the check lets through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/FileNames.h"
#include "text/GbkText.h"
#include "text/InstallFolder.h"
#include "text/TextRoutines.h"

namespace {

// Whether `name` holds a one-byte "\", "/" or ":" (a separator Windows would act on).
bool HoldsSeparator(const std::string& name) {
  for (std::size_t pos = 0; pos < name.size(); pos += gbk::CharLength(name, pos)) {
    if (gbk::CharLength(name, pos) == 1 && (name[pos] == '\\' || name[pos] == '/' || name[pos] == ':')) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string made = MakeValidFileName(text);
  if (!FileNameProblem(made).empty()) std::abort();
  for (unsigned type = 0; type <= 5; ++type) {
    if (!FileRecordNameProblem(text, type).empty() || type == 1 || type == 5) continue;
    const std::string name = ExtractFileName(text);
    if (name.empty() || name == "." || name == ".." || HoldsSeparator(name)) std::abort();
  }
  const TInstallFolder folder = CanonicalInstallFolder(text);
  if (folder.Problem.empty() == folder.Folder.empty()) std::abort();
  if (!folder.Problem.empty()) return 0;
  const TInstallFolder again = CanonicalInstallFolder(folder.Folder);
  if (again.Folder != folder.Folder) std::abort();
  const bool share = folder.Folder.rfind("\\\\", 0) == 0;
  const TStringList pieces = SplitText(folder.Folder, "\\");
  for (std::size_t i = share ? 0 : 1; i < pieces.size(); ++i) {
    if (!FileNameProblem(pieces[i]).empty()) std::abort();
  }
  return 0;
}
