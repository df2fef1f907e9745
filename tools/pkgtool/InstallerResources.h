#pragma once
// What Explorer shows of an installer: its icon and its version information, written into the
// stub copy from the manifest's "Installer" object.
//
//   "Installer": {
//     "Icon":            "setup.ico"       an icon file; every image in it goes into the program
//     "FileVersion":     "1.2.0.5"         default: ProductVersion
//     "ProductVersion":  "1.2"             default: the setting "产品版本号"
//     "ProductName":     "示例记事本"        default: the setting "产品名称"
//     "CompanyName":     "示例软件工作室"    default: the setting "作者名称"
//     "FileDescription": "示例记事本 安装程序" default: ProductName + " 安装程序"
//     "LegalCopyright":  "..."             default: none
//   }
//
// The texts are stored as UTF-16 in the version resource (language 0804, Chinese PRC, strings
// table "080404B0"); in the manifest, as everywhere, they must have a GBK form. The numeric
// file and product versions are the first run of up to four dot-separated numbers in the text
// ("V1.2 正式版" gives 1.2.0.0; none gives 0.0.0.0).
//
// Icon file (.ico):   ICONDIR        6 bytes: Reserved (2) = 0, Type (2) = 1, Count (2)
//                     ICONDIRENTRY  16 bytes each: Width (1), Height (1), ColorCount (1),
//                                   Reserved (1), Planes (2), BitCount (2), BytesInRes (4),
//                                   ImageOffset (4: where the image lies in the file)
// In a program:       each image as its own resource of type 3 (RT_ICON), numbered from 1, and
//                     a group (type 14, RT_GROUP_ICON, named 1) listing them: the same 6-byte
//                     header, then 14-byte entries whose last field is the image's number (2)
//                     instead of its offset.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "PeResources.h"
#include "format/Bytes.h"
#include "format/SettingsBlock.h"

namespace pkgtool {

// The manifest's "Installer" object; texts are GBK, as the manifest reader converts them.
struct InstallerInfo {
  std::optional<std::filesystem::path> Icon;
  format::Bytes IconFile;  // its contents, read and checked when the manifest is loaded
  std::optional<std::string> FileVersion, ProductVersion, ProductName, CompanyName, FileDescription, LegalCopyright;
};

// A file that is not a usable icon file; the message says why.
class IconError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks an icon file's directory and that every image lies inside the file. Throws IconError.
void CheckIconFile(const format::Bytes& ico);

// The version strings after the defaults from the settings, in UTF-8 (for tests and messages).
struct VersionStrings {
  std::string FileVersion, ProductVersion, ProductName, CompanyName, FileDescription, LegalCopyright;
};
VersionStrings ResolveVersionStrings(const InstallerInfo& info, const format::SettingsBlock& settings);

// The VS_VERSIONINFO resource for these strings.
format::Bytes BuildVersionResource(const VersionStrings& strings);

// Replaces the icons, icon groups and version information of `resources` with the installer's.
// An installer without an icon keeps the stub's icons (ours has none).
void ApplyInstallerInfo(ResourceTable& resources, const InstallerInfo& info, const format::SettingsBlock& settings);

}  // namespace pkgtool
