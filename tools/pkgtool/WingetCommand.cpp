/*
 * Turns a built installer into winget manifests: the arguments become options, the package is
 * opened, its settings, machine type and hash are gathered as facts, and these are checked before
 * any manifest is printed or written. Objections are collected in one list instead of stopping at
 * the first, and if there are any they go to the error stream and the command ends with
 * kWingetRefused. Settings are looked up in GBK and converted to UTF-8, the encoding the manifests
 * use. A wrong command line leaves by exception before the installer is opened.
 */
#include "WingetCommand.h"

#include <filesystem>
#include <optional>

#include "GbkConversion.h"
#include "HostFiles.h"
#include "PackageFiles.h"
#include "PlatformFiles.h"
#include "Sha256.h"
#include "WingetManifest.h"
#include "format/PeHeaders.h"

namespace pkgtool {

namespace {

struct WingetOptions {
  std::filesystem::path Installer;
  std::string Url, Identifier, License = "Proprietary", Description, Locale = "zh-CN";
  std::optional<std::filesystem::path> Output;
};

WingetOptions ParseOptions(const std::vector<std::string>& args) {
  WingetOptions options;
  bool haveInstaller = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i onto the value, so the loop's own ++i then steps past it. The reference points into
    // args, which outlives the parsing.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw WingetUsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--url") {
      options.Url = value();
    } else if (arg == "--id") {
      options.Identifier = value();
    } else if (arg == "--license") {
      options.License = value();
    } else if (arg == "--description") {
      options.Description = value();
    } else if (arg == "--locale") {
      options.Locale = value();
    } else if (arg == "-o") {
      options.Output = PathFromText(value());
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not get here: its length is 1, so it is taken as a positional argument.
      throw WingetUsageError("unknown option " + arg);
    } else if (!haveInstaller) {
      options.Installer = PathFromText(arg);
      haveInstaller = true;
    } else {
      throw WingetUsageError("unexpected argument " + arg);
    }
  }
  if (!haveInstaller) throw WingetUsageError("winget needs INSTALLER");
  // An empty value, as in --url "", is treated like a missing option.
  if (options.Url.empty()) throw WingetUsageError("winget needs --url, the address winget downloads the installer from");
  return options;
}

// A setting of the package (UTF-8), empty when it has none.
std::string Setting(const format::SettingsBlock& settings, const std::string& section, const std::string& key) {
  // The names are converted once, so the loop can compare bytes with the stored GBK text and only
  // the value found is converted back.
  const std::string gbkSection = Utf8ToGbk(section);
  const std::string gbkKey = Utf8ToGbk(key);
  for (const format::TCOMPILE_INFO_DATA& info : settings.Infos) {
    // The first match wins if a section and key occur twice.
    if (info.Section == gbkSection && info.Key == gbkKey) return GbkToUtf8(info.Value);
  }
  return {};
}

std::string Architecture(const std::filesystem::path& installer) {
  FileSource file(installer);
  const format::PeHeaders headers = format::ReadPeHeaders(file);
  if (headers.Machine == 0x014C) return "x86";
  if (headers.Machine == 0x8664) return "x64";
  // For example, ARM64 (0xAA64) gives "machine type 43620", which WingetProblems then refuses by
  // name, as it accepts only x86 and x64.
  return "machine type " + std::to_string(headers.Machine);
}

}  // namespace

int RunWinget(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const WingetOptions options = ParseOptions(args);
  const OpenedPackage package(options.Installer);
  std::vector<std::string> problems;
  if (package.Disc()) {
    problems.push_back("winget installs one program: give the installer of the appended or resource form, not a disc set");
  }
  const format::SettingsBlock& settings = package.Settings();
  // Without its uninstall entry winget could not tell that the package is installed.
  if (Setting(settings, "Compile", "卸载程序") != "启用") {
    problems.push_back("the package writes no uninstall entry (its setting Compile/卸载程序 is not \"启用\"), by which "
                       "winget would find the installation");
  }
  WingetFacts facts;
  facts.Version = Setting(settings, "", "产品版本号");
  facts.Locale = options.Locale;
  facts.Publisher = Setting(settings, "", "作者名称");
  facts.PublisherUrl = Setting(settings, "", "作者网站");
  facts.PackageName = Setting(settings, "", "产品名称");
  // Needs Publisher and PackageName, so it has to come after both are set.
  facts.Identifier =
      options.Identifier.empty() ? DefaultWingetIdentifier(facts.Publisher, facts.PackageName) : options.Identifier;
  if (facts.Identifier.empty()) {
    problems.push_back("no PackageIdentifier can be made of the author name and product name: give --id Publisher.Package");
  }
  facts.License = options.License;
  facts.ShortDescription = options.Description.empty() ? facts.PackageName : options.Description;
  facts.DisplayName = facts.PackageName + facts.Version;
  facts.ProductCode = GbkToUtf8(settings.Head.UninstallKey);
  // For a disc set the value is only a filler that avoids a second complaint: the problem recorded
  // above already keeps it from reaching a manifest.
  facts.Architecture = package.Disc() ? "x86" : Architecture(options.Installer);
  facts.InstallerUrl = options.Url;
  // Covers the file's bytes as they are now, so any later change to the installer, signing
  // included, calls for new manifests.
  facts.InstallerSha256 = FileSha256(options.Installer);
  for (const std::string& problem : WingetProblems(facts)) {
    // With no identifier, the advice to give --id is already in the list, so the general complaint
    // about the same field is dropped. It is recognised by its first word, which ties this test to
    // the wording in WingetProblems.
    if (!facts.Identifier.empty() || problem.rfind("PackageIdentifier", 0) != 0) problems.push_back(problem);
  }
  if (!problems.empty()) {
    for (const std::string& problem : problems) err << "pkgtool: winget: " << problem << "\n";
    return kWingetRefused;
  }

  const std::vector<WingetFile> files = WingetManifests(facts);
  if (!options.Output) {
    // "---" separates YAML documents, and the name goes in as a YAML comment, so the whole output
    // can still be parsed as one stream.
    for (std::size_t i = 0; i < files.size(); ++i) out << (i == 0 ? "" : "---\n") << "# " << files[i].Name << "\n" << files[i].Text;
    return 0;
  }
  std::filesystem::create_directories(*options.Output);
  for (const WingetFile& file : files) {
    // Each file is written and committed before the next is begun, so a failure part-way can leave
    // only some of the three in the folder.
    TemporaryOutput output(*options.Output / PathFromText(file.Name));
    output.Write(format::ByteView(reinterpret_cast<const std::uint8_t*>(file.Text.data()), file.Text.size()));
    output.Commit();
    out << "wrote " << PathText(*options.Output / PathFromText(file.Name)) << "\n";
  }
  return 0;
}

}  // namespace pkgtool
