// Source text is UTF-8; compiled with a GBK execution character set, so the Chinese prefixes are
// GBK bytes, like the package's texts.
#include "text/FolderSpec.h"

#include "text/GbkText.h"

const TFolderPrefix kFolderPrefixes[9] = {
    {TFolderBase::InstallDir, "操作系统\\默认安装文件夹", ""},
    {TFolderBase::ProgramFiles, "操作系统\\Program Files", "PROGRAMFILES"},
    {TFolderBase::Windows, "操作系统\\Windows", "WINDIR"},
    {TFolderBase::AppData, "操作系统\\Documents and Settings\\登录用户\\Local Settings\\Application Data", "APPDATA"},
    {TFolderBase::AllUsers, "操作系统\\Documents and Settings\\All Users", "ALLUSERSPROFILE"},
    {TFolderBase::Fixed, "指定安装位置\\", ""},
    {TFolderBase::Temp, "操作系统\\Documents and Settings\\登录用户\\Local Settings\\Temp", "TEMP"},
    {TFolderBase::UserProfile, "操作系统\\Documents and Settings\\登录用户", "USERPROFILE"},
    {TFolderBase::SystemDrive, "操作系统", "SYSTEMDRIVE"},
};

TFolderSpecMatch MatchFolderSpec(std::string_view spec) {
  for (const TFolderPrefix& rule : kFolderPrefixes) {
    const std::string_view prefix = rule.Prefix;
    if (gbk::FindIgnoreAsciiCase(spec, prefix) == 0) return {&rule, spec.substr(prefix.size())};
  }
  return {nullptr, spec};
}
