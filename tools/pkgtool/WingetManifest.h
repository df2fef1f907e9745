#pragma once
// The winget manifests of a built installer (manifest schema 1.28.0, multi-file form):
//
//   <Id>.yaml                 version manifest: identifier, version, default locale
//   <Id>.installer.yaml       installer manifest: one exe installer, its switches and codes
//   <Id>.locale.<locale>.yaml default-locale manifest: publisher, name, licence, description
//
// winget knows the switches and exit codes of MSI, WiX/Burn, NSIS and Inno installers only, so an
// "exe" installer's manifest spells them out: /S for the silent modes, "/LOG=<LOGPATH>" and
// /D=<INSTALLPATH> (last, as setup wants it), and every non-zero exit code setup documents mapped
// to the response winget shows for it. The uninstall entry the installer writes is named by its
// key (ProductCode = the package's UninstallKey), its DisplayName and DisplayVersion, so winget
// finds the installed version and upgrades the same entry instead of installing beside it.
//
// Pure: text in, text out. All text is UTF-8; lengths are counted in characters, as the schema
// counts them.

#include <string>
#include <vector>

namespace pkgtool {

constexpr const char* kWingetManifestVersion = "1.28.0";

struct WingetFacts {
  std::string Identifier;        // PackageIdentifier: Publisher.Package
  std::string Version;           // PackageVersion, and the entry's DisplayVersion
  std::string Locale;            // PackageLocale and InstallerLocale ("zh-CN")
  std::string Publisher;         // the package's author name, also the entry's Publisher
  std::string PublisherUrl;      // the author's website; left out when it is no http(s) address
  std::string PackageName;       // the product name
  std::string License;
  std::string ShortDescription;
  std::string DisplayName;       // the entry's DisplayName (product name and version, nothing between)
  std::string ProductCode;       // the entry's key name: the UninstallKey
  std::string Architecture;      // x86 or x64
  std::string InstallerUrl;
  std::string InstallerSha256;   // 64 hexadecimal digits
};

struct WingetReturnCode {
  int Code;
  const char* Response;  // winget's ReturnResponse
};

// setup's exit codes other than 0 and the winget response each is reported as.
const std::vector<WingetReturnCode>& WingetReturnCodes();

// What winget would refuse in these facts, one sentence each naming the field; empty when none.
std::vector<std::string> WingetProblems(const WingetFacts& facts);

// "Publisher.Package" from the two names: each without the characters an identifier may not
// hold (dots, blanks, \ / : * ? " < > | and control characters) and cut to 32 characters. Empty
// when either name has nothing left.
std::string DefaultWingetIdentifier(const std::string& publisher, const std::string& package);

struct WingetFile {
  std::string Name;  // file name, as winget-pkgs names the three
  std::string Text;  // YAML
};

// The version, installer and default-locale manifests, in that order.
std::vector<WingetFile> WingetManifests(const WingetFacts& facts);

}  // namespace pkgtool
