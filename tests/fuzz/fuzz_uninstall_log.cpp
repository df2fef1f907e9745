// Reads the input as an uninstall log; a log that reads must write and read back the same. The
// uninstaller's own reading of a log that reads follows, as it does before anything is removed:
// the removal plan within an installation's scope, each registry entry's key and Run-value
// test, the path checks of every file and folder, and the texts of its messages. Anything but a FormatError (a crash, a leak, another exception) is
// a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RemovalPlan.h"
#include "UninstallTexts.h"
#include "format/FormatError.h"
#include "format/UninstallLog.h"

namespace {

void ReadAsTheUninstallerDoes(const format::UninstallLog& log) {
  const TInstallationScope scope = {{"C:\\App", "C:\\APP~1"}, {"C:\\users\\u\\Desktop"}, "C:\\App\\uninst.exe"};
  TRemovalPlan plan;
  try {
    plan = PlanRemoval(log, scope);
  } catch (const format::FormatError&) {
    return;
  }
  if (plan.Files.size() + plan.Folders.size() + plan.Refused.size() > log.Files.size() ||
      plan.Regs.size() != log.Regs.size()) {
    std::abort();
  }
  for (const format::TUNS_REG_DATA& reg : plan.Regs) {
    LocateKey(reg.KeyPath);
    if (IsRunValue(reg)) StartsFileOf(reg.ValueName, scope);
  }
  const std::string program = plan.Folders.empty() ? std::string("C:\\App\\uninst.exe") : plan.Folders.front() + "\\uninst.exe";
  LogPathFor(program);
  for (const format::TUNS_FILE_DATA& file : plan.Files) {
    IsFullPath(file.FileName);
    SamePath(file.FileName, program);
  }
  for (const std::string& folder : plan.Folders) {
    IsFullPath(folder);
    IsInsideFolder(program, folder);
  }
  const TUninstallTexts texts(log.LangTexts, log.Head.ProductName);
  texts.Question();
  texts.Done();
  texts.ItemsStayed();
  texts.Caption();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace format;
  UninstallLog first;
  try {
    first = ReadUninstallLog(ByteView(data, size), 4u << 20);
  } catch (const FormatError&) {
    return 0;
  }
  const UninstallLog second = ReadUninstallLog(ByteView(WriteUninstallLog(first)));
  if (second.Files.size() != first.Files.size() || second.Regs.size() != first.Regs.size() ||
      second.LangTexts != first.LangTexts || second.Extra != first.Extra) {
    std::abort();
  }
  ReadAsTheUninstallerDoes(first);
  return 0;
}
