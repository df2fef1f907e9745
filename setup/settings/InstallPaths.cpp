// Source text is UTF-8; compiled with a GBK execution character set, so the Chinese prefixes are
// GBK bytes, like the package's texts.
#include "settings/InstallPaths.h"

#include <cmath>

#include "text/CommaList.h"
#include "text/FolderSpec.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return gbk::FindIgnoreAsciiCase(text, prefix) == 0; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

std::string ResolveFolderSpec(std::string_view spec, std::string_view installDir, const EnvLookup& getEnv) {
  auto env = [&](const char* name) { return getEnv ? getEnv(name) : std::string(); };
  const TFolderSpecMatch match = MatchFolderSpec(spec);
  switch (match.Base()) {
    case TFolderBase::None:
      return std::string(spec);
    case TFolderBase::InstallDir:
      return JoinPath(installDir, match.Rest);
    case TFolderBase::Fixed:
      return std::string(match.Rest);
    case TFolderBase::UserProfile: {
      // Rule 9 is tested once more on the joined text.
      std::string result = JoinPath(env(match.Rule->Variable), match.Rest);
      const TFolderPrefix& systemDrive = kFolderPrefixes[8];
      if (!StartsWith(result, systemDrive.Prefix)) return result;
      return JoinPath(env(systemDrive.Variable), std::string_view(result).substr(std::string_view(systemDrive.Prefix).size()));
    }
    default:
      return JoinPath(env(match.Rule->Variable), match.Rest);
  }
}

std::string ReplaceListTarget(std::string_view oldPath, std::string_view newPath, std::string_view value) {
  if (value.empty()) return {};
  std::vector<std::string> items = ParseCommaList(value);
  if (items.size() < 2) return std::string(value);
  if (gbk::EqualsIgnoreAsciiCase(items[1], oldPath)) items[1] = std::string(newPath);
  return WriteCommaList(items);
}

std::string ReplaceFirst(std::string_view text, std::string_view placeholder, std::string_view replacement) {
  std::size_t found = placeholder.empty() ? gbk::npos : gbk::FindIgnoreAsciiCase(text, placeholder);
  if (found == gbk::npos) return std::string(text);
  std::string result(text.substr(0, found));
  result += replacement;
  result += text.substr(found + placeholder.size());
  return result;
}

std::string ExpandRegText(std::string_view text, std::string_view installDir, std::string_view systemRoot) {
  constexpr std::string_view kInstallFolder = "[安装文件夹]";
  constexpr std::string_view kWindows = "[Windwos]";
  if (gbk::FindIgnoreAsciiCase(text, kInstallFolder) != gbk::npos) return ReplaceFirst(text, kInstallFolder, installDir);
  if (gbk::FindIgnoreAsciiCase(text, kWindows) != gbk::npos) {
    std::string root(systemRoot);
    if (EndsWithBackslash(root)) root.pop_back();
    return ReplaceFirst(text, kWindows, root);
  }
  return std::string(text);
}

std::uint64_t HexToInt64(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) value = value * 16u + static_cast<std::uint64_t>(HexDigit(c));
  return value;
}

std::vector<std::uint8_t> HexToBytes(std::string_view text) {
  std::string digits(text);
  if (digits.size() % 2 != 0) digits += '0';
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
  }
  return bytes;
}

bool IsMsiPackage(std::string_view path) {
  std::string name = ExtractFileName(path);
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && gbk::EqualsIgnoreAsciiCase(std::string_view(name).substr(dot), ".msi");
}

bool MatchesOSFilter(std::string_view filter, std::string_view versionText) {
  return filter.empty() || gbk::FindIgnoreAsciiCase(filter, versionText) != gbk::npos;
}

bool ToDosDateTime(double fileDate, TDosDateTime& result) {
  if (!std::isfinite(fileDate) || fileDate < 29221.0 || fileDate > 76000.0) return false;  // 1980 .. 2108
  double wholeDays = std::floor(fileDate);
  auto days = static_cast<long long>(wholeDays);
  auto milliseconds = static_cast<long long>(std::llround((fileDate - wholeDays) * 86400000.0));
  if (milliseconds >= 86400000) {
    ++days;
    milliseconds -= 86400000;
  }
  // Civil date from the day count (day 0 is 1899-12-30), by the proleptic Gregorian rules.
  long long z = days - 25569 + 719468;  // days since 0000-03-01 (25569 = 1970-01-01)
  long long era = z / 146097;
  long long dayOfEra = z - era * 146097;
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long monthIndex = (5 * dayOfYear + 2) / 153;
  result.Day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  result.Month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  result.Year = static_cast<int>(yearOfEra + era * 400 + (result.Month <= 2 ? 1 : 0));
  long long seconds = milliseconds / 1000;
  result.Hour = static_cast<int>(seconds / 3600);
  result.Minute = static_cast<int>(seconds / 60 % 60);
  result.Second = static_cast<int>(seconds % 60 / 2 * 2);
  return result.Year >= 1980 && result.Year <= 2107;
}
