#pragma once
// The install run's text rules: folder paths, finish-action targets, registry
// placeholders, hexadecimal value texts, the OS filter and file dates. Pure: the environment and
// the install folder come in as arguments.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "settings/CompileInfo.h"

// The real folder of a folder path such as "操作系统\Program Files\App" or
// "指定安装位置\D:\App". Prefixes match ignoring ASCII case; a folder path without a known
// prefix is returned unchanged; an unset environment variable gives an empty base.
std::string ResolveFolderSpec(std::string_view spec, std::string_view installDir, const EnvLookup& getEnv);

// A caption-and-path comma list with its path (item 1) replaced by `newPath` when it equals
// `oldPath` (ASCII case ignored), written back in normal comma-list form. Values with fewer than
// two items come back unchanged; an empty value stays empty.
std::string ReplaceListTarget(std::string_view oldPath, std::string_view newPath, std::string_view value);

// A finish action's value as the records' destinations rewrite it, one record after another:
// after Follow(old, new) for each record, Value() is what ReplaceListTarget applied to the value
// for each record in turn gives. The list is split once; a record whose build-time path is not
// the value's path only costs a comparison.
class TListTarget {
 public:
  explicit TListTarget(std::string value) : FValue(std::move(value)) {}
  void Follow(std::string_view oldPath, std::string_view newPath);
  const std::string& Value() const { return FValue; }

 private:
  std::string FValue;
  std::vector<std::string> FItems;  // FValue split, once it is in normal form
  bool FNormal = false;
};

// The shortcut records as the records' destinations rewrite them, one record after another: a
// shortcut whose Target, or whose non-empty IconFile, equals a record's build-time path exactly
// takes the record's destination. A later record sees the shortcuts as the earlier ones left
// them. Finds the shortcuts through an index of their current texts, not by walking them all for
// every file record.
class TShortcutTargets {
 public:
  explicit TShortcutTargets(std::vector<TCOMPILE_SHOTCUT_DATA>& shortcuts);
  void Follow(const std::string& oldPath, const std::string& newPath);

 private:
  using TIndex = std::unordered_multimap<std::string, std::size_t>;
  void Move(TIndex& index, std::string TCOMPILE_SHOTCUT_DATA::*field, const std::string& oldPath,
            const std::string& newPath);

  std::vector<TCOMPILE_SHOTCUT_DATA>& FShortcuts;
  TIndex FByTarget;
  TIndex FByIcon;
};

// The first occurrence of `placeholder` (ASCII case ignored) replaced by `replacement`.
std::string ReplaceFirst(std::string_view text, std::string_view placeholder, std::string_view replacement);

// Replaces the first occurrence of the first placeholder that occurs, in the order
// "[安装文件夹]" (the install folder), "[Windwos]" (SYSTEMROOT without trailing backslash).
std::string ExpandRegText(std::string_view text, std::string_view installDir, std::string_view systemRoot);

// Digits weighted from the most significant; "0"-"9", "A"-"F", "a"-"f" count, any other
// character counts as 0 but takes its position. Wraps at 64 bits. "" gives 0.
std::uint64_t HexToInt64(std::string_view text);
// Pairs of hexadecimal digits, a 0 appended to an odd count: "ABC" gives AB C0.
std::vector<std::uint8_t> HexToBytes(std::string_view text);

// Whether a path's extension is ".msi" (ASCII case ignored).
bool IsMsiPackage(std::string_view path);

// Whether a file whose OSVersions is `filter` is installed on Windows `versionText` ("6.1"):
// an empty filter, or the version text anywhere in it (ASCII case ignored).
bool MatchesOSFilter(std::string_view filter, std::string_view versionText);

// A local date and time in the DOS form: seconds even (halved and truncated), years 1980-2107.
struct TDosDateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
// From a day count since 30 December 1899 with the time as fraction. False when the date lies
// outside what the DOS form can hold (or is not a number).
bool ToDosDateTime(double fileDate, TDosDateTime& result);
