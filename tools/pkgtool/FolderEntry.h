#pragma once
// A manifest's folder entry: one folder of the build machine that becomes one file record per
// file and one folder record per sub-folder (empty ones too) below a destination folder.
//
//   {"Folder": "dist", "DestDir": "操作系统\\默认安装文件夹", "FileName": "dist",
//    "Include": ["*"], "Exclude": ["*.pdb"], "Flags": 4, "OSVersions": "", "FileDate": ...}
//
// dist/app.exe      -> FileName "dist\app.exe",     DestDir "操作系统\默认安装文件夹"
// dist/doc/         -> FileName "",  FileType 1,    DestDir "操作系统\默认安装文件夹\doc"
// dist/doc/说明.txt -> FileName "dist\doc\说明.txt", DestDir "操作系统\默认安装文件夹\doc"
//
// Records come in a stable order, so two builds of the same tree give the same package: the
// entries of a folder sorted by name (UTF-8 bytes), each sub-folder's record followed by its
// contents. Links (symbolic links, junctions) and other special files are not followed and not
// packed; each is reported in `Skipped`. A file without write permission gets CFF_READONLY.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "format/SettingsBlock.h"

namespace pkgtool {

struct FolderEntry {
  std::filesystem::path Folder;       // on the build machine
  std::string BuildPath;              // GBK: the start of every record's FileName
  std::string DestDir;                // GBK: destination folder path of the folder's top
  std::string OSVersions;             // GBK, copied into every file record
  std::uint16_t Flags = 0;            // copied into every file record
  std::optional<double> FileDate;     // nullopt: each file's modification time
  std::vector<std::string> Include;   // UTF-8 patterns (PathPattern.h); empty: every file
  std::vector<std::string> Exclude;   // files and folders left out
};

struct ExpandedRecord {
  format::TCOMPILE_FILE_DATA Record;  // FileNo left 0
  std::filesystem::path Source;       // empty for a folder record
};

struct FolderExpansion {
  std::vector<ExpandedRecord> Records;
  std::vector<std::string> Skipped;   // "sub/link: a link, not followed" (UTF-8)
};

// Walks `entry.Folder`. Throws IoError when a folder cannot be read and TextError when a name has
// no GBK form.
FolderExpansion ExpandFolder(const FolderEntry& entry);

// `base` + "\" + `rest` for GBK paths; no second backslash when `base` already ends with one
// (a real one, not the second byte of a Chinese character); `rest` alone when `base` is empty.
std::string JoinGbkPath(const std::string& base, const std::string& rest);

}  // namespace pkgtool
