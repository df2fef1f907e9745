/*
 * Checks the facts about an installer against winget's limits and formats them as three YAML
 * texts. The two steps are separate: WingetManifests does not repeat the checks, so a caller runs
 * WingetProblems first and goes on only when it returns nothing. UTF-8 is decoded to code points
 * where characters have to be counted or judged one by one, so that a Chinese name is measured in
 * characters and not bytes. Free text enters the YAML through Quoted, while the architecture and
 * the hash are written bare and rely on having been checked.
 */
#include "WingetManifest.h"

#include <cstdint>

#include "text/LogLine.h"

namespace pkgtool {

namespace {

// Characters of UTF-8 text, as code points (invalid bytes count as one each).
std::vector<std::uint32_t> CodePoints(const std::string& utf8) {
  std::vector<std::uint32_t> points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The leading bits give the length: 110xxxxx is 2 bytes, 1110xxxx is 3 and 11110xxx is 4. A
    // stray continuation byte (0x80 to 0xBF) matches none of them and falls to the final 1.
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is taken one byte at a time, which also keeps the
    // loop below from reading past the end.
    if (length == 1 || i + length > utf8.size()) {
      points.push_back(lead);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For 中 (E4 B8 AD) the lead gives 4, then 4 << 6 | 0x38 is 0x138, then 0x138 << 6 | 0x2D is
    // 0x4E2D.
    std::uint32_t point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

// The reverse of CodePoints for well-formed text. A byte that was kept as a point of its own
// because it was invalid comes back as a two-byte character: 0xFF becomes C3 BF.
std::string Utf8(const std::vector<std::uint32_t>& points) {
  std::string text;
  for (const std::uint32_t p : points) {
    if (p < 0x80) {
      text += static_cast<char>(p);
    } else if (p < 0x800) {
      text += static_cast<char>(0xC0 | p >> 6);
      text += static_cast<char>(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
      // The shift binds tighter than the |, so 0x4E2D gives 0xE0 | 4, which is E4, and the next
      // two lines give B8 and AD.
      text += static_cast<char>(0xE0 | p >> 12);
      text += static_cast<char>(0x80 | (p >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (p & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | p >> 18);
      text += static_cast<char>(0x80 | (p >> 12 & 0x3F));
      text += static_cast<char>(0x80 | (p >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (p & 0x3F));
    }
  }
  return text;
}

std::size_t Length(const std::string& utf8) { return CodePoints(utf8).size(); }

// White space as the schema's patterns (ECMAScript "\s") know it.
bool IsSpace(std::uint32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Not in a file-name-like field: \ / : * ? " < > | and control characters.
bool IsForbiddenInName(std::uint32_t c) {
  // The range starts at 0x01, so NUL is not covered here; IsIdentifierCharacter tests for it
  // itself.
  return (c >= 0x01 && c <= 0x1F) || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
         c == '<' || c == '>' || c == '|';
}

// The dot is left out because it separates the parts of an identifier and can never belong to one.
bool IsIdentifierCharacter(std::uint32_t c) { return c != '.' && c != 0 && !IsSpace(c) && !IsForbiddenInName(c); }

bool IsIdentifier(const std::string& id) {
  if (id.size() > 128) return false;
  // `pieces` counts the parts already closed by a dot, `pieceLength` the characters of the part
  // being read.
  std::size_t pieces = 0, pieceLength = 0;
  for (const std::uint32_t c : CodePoints(id)) {
    if (c == '.') {
      // Catches a leading dot and two dots in a row.
      if (pieceLength == 0) return false;
      ++pieces;
      pieceLength = 0;
    } else if (!IsIdentifierCharacter(c) || ++pieceLength > 32) {
      // The condition above also does the counting: each accepted character raises pieceLength,
      // and the 33rd of a part ends up here.
      return false;
    }
  }
  // No dot follows the last part, so it is counted here. "Publisher.Package" reaches 2 and passes,
  // "Publisher" alone stays at 1 and fails, and a trailing dot leaves pieceLength at 0.
  ++pieces;
  return pieceLength > 0 && pieces >= 2 && pieces <= 8;
}

bool IsAsciiLetters(const std::string& text, std::size_t from, std::size_t to) {
  // `to` is exclusive. Refusing an empty range is what makes IsLocale reject "zh--CN" and "zh-",
  // whose split yields an empty part.
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// ^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$, at most 20 characters.
bool IsLocale(const std::string& locale) {
  if (locale.empty() || locale.size() > 20) return false;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t dash; (dash = locale.find('-', start)) != std::string::npos; start = dash + 1) {
    parts.push_back(locale.substr(start, dash - start));
  }
  // The piece after the last dash, or the whole text when there is none, so parts[0] below exists
  // in either case.
  parts.push_back(locale.substr(start));
  std::size_t next = 1;
  const std::string& first = parts[0];
  // A lone "x" or "i" has no second part, so it goes to the other branch and is refused there for
  // being shorter than 2 letters.
  if ((first == "i" || first == "I" || first == "x" || first == "X") && parts.size() >= 2) {
    // Only the x- form limits its second part to 8 letters; after i- just the overall limit of 20
    // applies.
    const bool privateUse = first == "x" || first == "X";
    if (!IsAsciiLetters(parts[1], 0, parts[1].size()) || (privateUse && parts[1].size() > 8)) return false;
    next = 2;
  } else if (!IsAsciiLetters(first, 0, first.size()) || first.size() < 2 || first.size() > 3) {
    return false;
  }
  // `next` is the first part not yet checked: 1 for "zh-Hans-CN", so Hans and CN are tested here,
  // and 2 after an i- or x- prefix.
  for (std::size_t i = next; i < parts.size(); ++i) {
    if (!IsAsciiLetters(parts[i], 0, parts[i].size()) || parts[i].size() > 8) return false;
  }
  return true;
}

bool IsHttpUrl(const std::string& url) {
  const std::size_t scheme = url.find("://");
  // The second test refuses an address with nothing after "://".
  if (scheme == std::string::npos || url.size() == scheme + 3 || url.size() > 2048) return false;
  std::string lower = url.substr(0, scheme);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "http" || lower == "https";
}

bool IsVersion(const std::string& version) {
  if (version.empty() || version.size() > 128) return false;
  for (const std::uint32_t c : CodePoints(version)) {
    // Blanks are allowed here, unlike in an identifier, so "1.0 beta" is a valid version.
    if (IsForbiddenInName(c)) return false;
  }
  return true;
}

bool IsSha256(const std::string& hex) {
  if (hex.size() != 64) return false;
  for (const char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Both bounds are inclusive and count characters: a publisher named 中 has length 1 and falls short
// of 2, although it takes 3 bytes.
void CheckLength(std::vector<std::string>& problems, const char* field, const std::string& value, std::size_t low,
                 std::size_t high) {
  const std::size_t length = Length(value);
  if (length < low || length > high) {
    problems.push_back(std::string(field) + " \"" + value + "\" has " + std::to_string(length) +
                       " characters; winget takes " + std::to_string(low) + " to " + std::to_string(high));
  }
}

std::string Quoted(const std::string& text) { return JsonString(text); }  // a JSON string is a YAML scalar too

// `schema` is the word the schema's file name uses, and Footer takes the same word as
// ManifestType; the two calls for one manifest have to agree.
std::string Header(const char* schema) {
  return std::string("# yaml-language-server: $schema=https://aka.ms/winget-manifest.") + schema + "." +
         kWingetManifestVersion + ".schema.json\n# Made by pkgtool winget.\n\n";
}

// All three manifests share these two lines, which have to be the same in each. The quotes keep a
// version such as 1.10 a string; unquoted, YAML would read a number and lose the zero.
std::string Identity(const WingetFacts& facts) {
  return "PackageIdentifier: " + Quoted(facts.Identifier) + "\nPackageVersion: " + Quoted(facts.Version) + "\n";
}

std::string Footer(const char* type) {
  return std::string("ManifestType: ") + type + "\nManifestVersion: " + kWingetManifestVersion + "\n";
}

}  // namespace

// The table is built on the first call and returned by reference. Its order is the order of the
// list in the installer manifest.
const std::vector<WingetReturnCode>& WingetReturnCodes() {
  // The numbers are setup's (its SetupExitCode, the table of `setup.exe /?`); a native test holds
  // this list against that table.
  static const std::vector<WingetReturnCode> codes = {
      {1, "contactSupport"},          // loading or installing failed
      {2, "cancelledByUser"},         // the wizard was left, a prompt cancelled, elevation refused
      {3, "invalidParameter"},        // wrong command line
      {4, "invalidParameter"},        // the install folder (/D=) cannot be used
      {5, "missingDependency"},       // the earlier installation the package needs is missing
      {6, "packageInUse"},            // installed, but files in use were left as they were
      {7, "contactSupport"},          // installed, but files others can change were not started or registered
      {1618, "installInProgress"},    // another setup of the same product is running
      {3010, "rebootRequiredToFinish"},  // installed; the restart the package asks for is due
  };
  return codes;
}

// Every check runs whatever the earlier ones found, so the user sees all the reasons at once.
// PublisherUrl is not among them, because WingetManifests leaves out an address it cannot use.
std::vector<std::string> WingetProblems(const WingetFacts& facts) {
  std::vector<std::string> problems;
  if (!IsIdentifier(facts.Identifier)) {
    // RunWinget recognises this sentence by its beginning, "PackageIdentifier", so that word has
    // to stay first.
    problems.push_back("PackageIdentifier \"" + facts.Identifier +
                       "\" is not 2 to 8 dot-separated parts of 1 to 32 characters without blanks or \\/:*?\"<>|");
  }
  if (!IsVersion(facts.Version)) {
    problems.push_back("PackageVersion \"" + facts.Version + "\" must be 1 to 128 characters without \\/:*?\"<>|");
  }
  if (!IsLocale(facts.Locale)) problems.push_back("the locale \"" + facts.Locale + "\" is no language tag such as zh-CN");
  CheckLength(problems, "Publisher", facts.Publisher, 2, 256);
  CheckLength(problems, "PackageName", facts.PackageName, 2, 256);
  CheckLength(problems, "License", facts.License, 3, 512);
  CheckLength(problems, "ShortDescription", facts.ShortDescription, 3, 256);
  CheckLength(problems, "the uninstall entry's DisplayName", facts.DisplayName, 1, 256);
  // The version is also written as the uninstall entry's DisplayVersion, so an empty one is
  // reported under both names.
  CheckLength(problems, "DisplayVersion", facts.Version, 1, 128);
  CheckLength(problems, "ProductCode", facts.ProductCode, 1, 255);
  if (!IsHttpUrl(facts.InstallerUrl)) {
    problems.push_back("InstallerUrl \"" + facts.InstallerUrl + "\" is no http:// or https:// address");
  }
  if (!IsSha256(facts.InstallerSha256)) problems.push_back("InstallerSha256 is not 64 hexadecimal digits");
  if (facts.Architecture != "x86" && facts.Architecture != "x64") {
    problems.push_back("Architecture \"" + facts.Architecture + "\" is neither x86 nor x64");
  }
  return problems;
}

std::string DefaultWingetIdentifier(const std::string& publisher, const std::string& package) {
  auto piece = [](const std::string& name) {
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t c : CodePoints(name)) {
      // Dots are dropped as well, so a name cannot add parts of its own: "My Editor 2.0" becomes
      // "MyEditor20". Counting code points means the cut at 32 does not split a multi-byte
      // character.
      if (IsIdentifierCharacter(c) && kept.size() < 32) kept.push_back(c);
    }
    return Utf8(kept);
  };
  const std::string first = piece(publisher);
  const std::string second = piece(package);
  // One empty half would leave a leading or trailing dot, so nothing is returned and the caller
  // has to ask for an identifier.
  return first.empty() || second.empty() ? std::string() : first + "." + second;
}

std::vector<WingetFile> WingetManifests(const WingetFacts& facts) {
  const std::string version = Header("version") + Identity(facts) + "DefaultLocale: " + Quoted(facts.Locale) + "\n" +
                              Footer("version");

  // Both silent modes get the same switch, /S. The log switch is put in quotes of its own before
  // Quoted escapes it, so they are still there after the YAML is read. winget fills in <LOGPATH>
  // and <INSTALLPATH> when it runs the installer.
  std::string installer = Header("installer") + Identity(facts) + "InstallerLocale: " + Quoted(facts.Locale) + "\n" +
                          "InstallerType: exe\n"
                          "Scope: machine\n"
                          "InstallModes:\n"
                          "  - interactive\n"
                          "  - silent\n"
                          "  - silentWithProgress\n"
                          "InstallerSwitches:\n"
                          "  Silent: \"/S\"\n"
                          "  SilentWithProgress: \"/S\"\n"
                          // Quoted for a log path with blanks; /D= takes the rest of the line as it is.
                          "  Log: " + Quoted("\"/LOG=<LOGPATH>\"") + "\n"
                          "  InstallLocation: \"/D=<INSTALLPATH>\"\n"
                          "ExpectedReturnCodes:\n";
  for (const WingetReturnCode& code : WingetReturnCodes()) {
    // Indentation is structure in YAML: the dash opens a list item, and the four blanks put
    // ReturnResponse in the same item.
    installer += "  - InstallerReturnCode: " + std::to_string(code.Code) + "\n    ReturnResponse: " + code.Response + "\n";
  }
  // These entries let winget match the installed program, so they have to equal what the installer
  // writes to its uninstall entry.
  installer += "UpgradeBehavior: install\n"
               "ElevationRequirement: elevatesSelf\n"
               "AppsAndFeaturesEntries:\n"
               "  - DisplayName: " + Quoted(facts.DisplayName) + "\n" +
               "    Publisher: " + Quoted(facts.Publisher) + "\n" +
               "    DisplayVersion: " + Quoted(facts.Version) + "\n" +
               "    ProductCode: " + Quoted(facts.ProductCode) + "\n" +
               "Installers:\n"
               "  - Architecture: " + facts.Architecture + "\n" +
               "    InstallerUrl: " + Quoted(facts.InstallerUrl) + "\n" +
               "    InstallerSha256: " + facts.InstallerSha256 + "\n" + Footer("installer");

  std::string locale = Header("defaultLocale") + Identity(facts) + "PackageLocale: " + Quoted(facts.Locale) + "\n" +
                       "Publisher: " + Quoted(facts.Publisher) + "\n";
  // The website is optional, so an empty or unusable one drops the line instead of stopping the
  // command.
  if (IsHttpUrl(facts.PublisherUrl)) locale += "PublisherUrl: " + Quoted(facts.PublisherUrl) + "\n";
  locale += "PackageName: " + Quoted(facts.PackageName) + "\n" + "License: " + Quoted(facts.License) + "\n" +
            "ShortDescription: " + Quoted(facts.ShortDescription) + "\n" + Footer("defaultLocale");

  // Identifier and locale become parts of file names here. The checks bar slashes, backslashes and
  // colons from both, so the names cannot lead out of the folder RunWinget joins them to.
  return {{facts.Identifier + ".yaml", version},
          {facts.Identifier + ".installer.yaml", installer},
          {facts.Identifier + ".locale." + facts.Locale + ".yaml", locale}};
}

}  // namespace pkgtool
