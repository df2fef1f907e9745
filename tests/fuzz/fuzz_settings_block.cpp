// Parses the input as a settings block; a block that parses must also write back unchanged in
// meaning (parse, write, parse gives the same records). It is then read as setup reads it: every
// getter of the settings store, and the text rules the install run applies to the records
// (folder paths, registry placeholders and hexadecimal data, file dates, the OS
// filter). Anything but a FormatError or a SettingsError (a crash, a leak, another exception) is
// a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/FormatError.h"
#include "format/SettingsBlock.h"
#include "text/CommaList.h"
#include "settings/CompileInfo.h"
#include "settings/InstallPaths.h"

namespace {

void CheckRoundTrip(const format::SettingsBlock& first) {
  using namespace format;
  const SettingsBlock second = ParseSettingsBlock(ByteView(WriteSettingsBlock(first)));
  if (second.Files.size() != first.Files.size() || second.Infos.size() != first.Infos.size() ||
      second.Components.size() != first.Components.size() ||
      second.Head.UninstallKey != first.Head.UninstallKey) {
    std::abort();
  }
  for (std::size_t i = 0; i < first.Files.size(); ++i) {
    if (first.Files[i].FileName != second.Files[i].FileName || first.Files[i].Flags != second.Files[i].Flags) {
      std::abort();
    }
  }
}

void ReadAsSetupDoes(const std::uint8_t* data, std::size_t size) {
  TCompileInfo info([](const std::string& name) { return name == "SYSTEMROOT" ? std::string("C:\\Windows") : std::string(); });
  info.FData.assign(data, data + size);
  info.ParseData();
  info.GetProductName();
  info.GetProductVersion();
  info.GetAuthorName();
  info.GetAuthorWebsite();
  info.GetShowLoadProgress();
  info.GetBackgroundPicture();
  info.GetBackgroundMusic();
  info.GetMessageBeforeInstall();
  info.GetRestartAfterInstall();
  info.GetMessageAfterInstall();
  info.GetWebLinkAfterInstall();
  info.GetDefaultStartMenuFolder();
  const std::string installDir = info.GetDefaultInstallDir();
  try {
    TCOMPILE_INSSEARCH_PARMS rule;
    info.GetInstallSearch(rule);
    ParseCommaList(rule.FileNames);
  } catch (const SettingsError&) {
  }
  info.GetDesktopShortcut();
  info.GetQuickLaunchShortcut();
  for (const std::string& action : {info.GetRunApplication(), info.GetHomePage(), info.GetOpenReadme()}) {
    TCompileInfo::GetActionTarget(action);
  }
  info.GetUninstallEnabled();
  info.GetUninstallName();
  info.GetUninstallFolder();
  info.GetUninstallShortcutFolder();
  info.GetDefaultLanguage();
  info.GetMultiLanguage();
  info.GetLanguageFile();
  info.GetPageNames();
  info.GetFilesSize();
  info.GetSupportFilesSize();
  ParseCommaList(info.GetComponentNames());

  const auto getEnv = [](const std::string&) { return std::string("C:\\Program Files"); };
  for (const TCOMPILE_FILE_DATA& file : info.FFileList) {
    ResolveFolderSpec(file.DestDir, installDir, getEnv);
    MatchesOSFilter(file.OSVersions, "6.1");
    TDosDateTime date;
    ToDosDateTime(file.FileDate, date);
    IsMsiPackage(file.FileName);
  }
  for (const TCOMPILE_REG_DATA& reg : info.FRegList) {
    const std::string value = ExpandRegText(reg.ValueData, installDir, "C:\\Windows");
    HexToInt64(value);
    HexToBytes(value);
    ExpandRegText(reg.KeyPath, installDir, "C:\\Windows");
  }
  for (const TCOMPILE_SHOTCUT_DATA& shortcut : info.FShortcutList) {
    ResolveFolderSpec(shortcut.Location, installDir, getEnv);
  }
  if (!info.FComponentList.empty()) info.ReplaceComponentFile(info.FComponentList.front().FileName, "C:\\Temp\\y.exe");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace format;
  SettingsBlock first;
  try {
    first = ParseSettingsBlock(ByteView(data, size));
  } catch (const FormatError&) {
    return 0;
  }
  CheckRoundTrip(first);
  ReadAsSetupDoes(data, size);
  return 0;
}
