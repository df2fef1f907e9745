#pragma once
// The prefixes of a folder path: how a package names the folder a file goes to
// ("操作系统\默认安装文件夹\数据", "指定安装位置\D:\App"), before the install run resolves it on
// the machine. setup resolves folder paths by this table; pkgtool checks them by it.
//
//   rule  prefix                                                               base
//   1     操作系统\默认安装文件夹                                                the chosen install folder
//   2     操作系统\Program Files                                                 %PROGRAMFILES%
//   3     操作系统\Windows                                                       %WINDIR%
//   4     操作系统\Documents and Settings\登录用户\Local Settings\Application Data  %APPDATA% (the roaming one)
//   5     操作系统\Documents and Settings\All Users                              %ALLUSERSPROFILE%
//   6     指定安装位置\                                                          none: the rest is the whole path
//   7     操作系统\Documents and Settings\登录用户\Local Settings\Temp             %TEMP%
//   8     操作系统\Documents and Settings\登录用户                                %USERPROFILE%
//   9     操作系统                                                               %SYSTEMDRIVE%
//
// Rules 1 to 7 are tested in this order; 8, then 9, only when none of them matched. Prefixes
// match ignoring ASCII case. A folder path that matches none is used as it stands.

#include <cstddef>
#include <string_view>

enum class TFolderBase {
  InstallDir,   // 1
  ProgramFiles, // 2
  Windows,      // 3
  AppData,      // 4
  AllUsers,     // 5
  Fixed,        // 6
  Temp,         // 7
  UserProfile,  // 8
  SystemDrive,  // 9
  None,         // no prefix: the folder path is used unchanged
};

struct TFolderPrefix {
  TFolderBase Base;
  const char* Prefix;    // GBK
  const char* Variable;  // the environment variable of the base; "" for rules 1 and 6
};

// The nine rules in the order of the table above.
extern const TFolderPrefix kFolderPrefixes[9];

// The rule that applies to `spec` first, and the text after its prefix. Rule 8's rest may itself
// begin with rule 9's prefix, which the install run applies to the joined text; that never
// changes which folder the path lies in.
struct TFolderSpecMatch {
  const TFolderPrefix* Rule = nullptr;  // nullptr: no prefix (TFolderBase::None)
  std::string_view Rest;                // what follows the prefix; all of `spec` without one
  TFolderBase Base() const { return Rule != nullptr ? Rule->Base : TFolderBase::None; }
};
TFolderSpecMatch MatchFolderSpec(std::string_view spec);
