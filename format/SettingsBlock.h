#pragma once
// The settings block: what the package says about the installation, apart from file data.
//
//   offset 0    TCOMPILE_HEAD_DATA (836 bytes): count, offset and byte size of each section
//   InfoOffset       InfoCount      TCOMPILE_INFO_DATA       settings entries
//   FilesOffset      FilesCount     TCOMPILE_FILE_DATA       files and folders
//   RegOffset        RegCount       TCOMPILE_REG_DATA        registry values
//   ShortcutOffset   ShortcutCount  TCOMPILE_SHOTCUT_DATA    shortcuts
//   ComponentOffset  ComponentCount TCOMPILE_COMPONENT_DATA  components
//
// Integers are little-endian. "string" is an int32 byte count and that many GBK bytes;
// "counted field" is 256 bytes: a length byte (0-255) and 255 bytes of text padded with zeros.
// Each section is read by its count from its own offset; the byte sizes are written for
// information only. The writer puts the sections one after another in the order above.

#include <cstdint>
#include <string>
#include <vector>

#include "format/Bytes.h"
#include "format/SharedText.h"

namespace format {

constexpr std::size_t kSettingsHeadSize = 836;
constexpr std::uint32_t kSettingsFormatVersion = 6;

// File flags (TCOMPILE_FILE_DATA::Flags); other bits are unused.
constexpr std::uint16_t CFF_AUTORUN = 0x0001;      // value in the machine's Run key
constexpr std::uint16_t CFF_OVERWRITE = 0x0004;    // install even if the file exists
constexpr std::uint16_t CFF_REGSERVER = 0x0008;    // register as COM server
constexpr std::uint16_t CFF_SELFINSTALL = 0x0010;  // run with " -Install" after copying
constexpr std::uint16_t CFF_EXECUTE = 0x0020;      // open after installation
constexpr std::uint16_t CFF_READONLY = 0x0100;     // read-only attribute
constexpr std::uint16_t CFF_HIDDEN = 0x0200;       // hidden attribute
constexpr std::uint16_t CFF_REGFILE = 0x0400;      // registry script: import and delete

// The values of the records' one-byte kind fields. The fields keep the stored byte, which may
// hold a value none of these names, so they stay bytes and the names are plain enumerators.

// TCOMPILE_INFO_DATA::Kind. Only a page-list entry is ever tested; lookups go by section and key.
namespace info_kind {
enum InfoKind : std::uint8_t {
  kGeneral = 0,    // empty section
  kPage = 1,       // section = page name
  kBuild = 2,      // section "Compile"
  kPageList = 3,   // the wizard shows the page its Section names
};
}  // namespace info_kind

// TCOMPILE_FILE_DATA::FileType.
namespace file_type {
enum FileType : std::uint8_t {
  kFile = 0,              // installed into DestDir
  kFolder = 1,            // DestDir is created
  kSupport = 2,           // unpacked to the temporary folder while loading, never installed
  kSupportInFolder = 3,   // the same, in a subfolder named after its parent folder (components)
  kLanguagePack = 4,      // unpacked like kSupport
};
}  // namespace file_type

// TCOMPILE_REG_DATA::ValueType.
namespace value_type {
enum ValueType : std::uint8_t {
  kString = 0,  // text, folder macros expanded
  kDword = 1,   // 32-bit number in hexadecimal digits
  kBinary = 2,  // hexadecimal byte pairs
};
}  // namespace value_type

// TCOMPILE_SHOTCUT_DATA::Kind.
namespace shortcut_kind {
enum ShortcutKind : std::uint8_t {
  kLink = 0,               // shell link to a program; the icon defaults to the target
  kInternetShortcut = 1,   // .url file; Target is the URL
  kLinkIfTarget = 2,       // shell link, made only when Target is not empty
};
}  // namespace shortcut_kind

struct TCOMPILE_HEAD_DATA {              // 836 bytes
  std::uint32_t FormatVersion = kSettingsFormatVersion;  //   0   4  6; not checked when reading
  std::uint32_t Reserved = 0;            //   4   4  not read
  std::uint32_t InfoCount = 0;           //   8   4  settings entries
  std::uint32_t InfoOffset = 0;          //  12   4
  std::uint32_t InfoBytes = 0;           //  16   4
  std::uint32_t FilesCount = 0;          //  20   4  file entries
  std::uint32_t FilesOffset = 0;         //  24   4
  std::uint32_t FilesBytes = 0;          //  28   4
  std::uint32_t RegCount = 0;            //  32   4  registry entries
  std::uint32_t RegOffset = 0;           //  36   4
  std::uint32_t RegBytes = 0;            //  40   4
  std::uint32_t ShortcutCount = 0;       //  44   4  shortcut entries
  std::uint32_t ShortcutOffset = 0;      //  48   4
  std::uint32_t ShortcutBytes = 0;       //  52   4
  std::uint32_t ComponentCount = 0;      //  56   4  component entries
  std::uint32_t ComponentOffset = 0;     //  60   4
  std::uint32_t ComponentBytes = 0;      //  64   4
  std::string Reserved1;                 //  68 256  counted field, not read by the installer
  std::string Reserved2;                 // 324 256  counted field, not read by the installer
  std::string UninstallKey;              // 580 256  counted field: the product's uninstall subkey
};

struct TCOMPILE_INFO_DATA {   // stored: Section, Key, Value, Kind
  std::string Section;        // string  empty for the general settings
  std::string Key;            // string  empty in page-list entries
  std::string Value;          // string  empty in page-list entries
  std::uint8_t Kind = 0;      // 1 byte  info_kind: 0 general, 1 page, 2 build ("Compile"), 3 page-list entry
};

// One per file or folder of the package, kept for the whole run: its members are ordered so that
// the three small fields share one word, not in the order the block stores them (FileNo,
// FileName, DestDir, OSVersions, FileSize, FileDate, FileType, Flags). The folder path
// and the version filter are mostly the same for many records, which share one copy of each
// (72 bytes a record on 64-bit, and one heap block for FileName).
struct TCOMPILE_FILE_DATA {
  std::uint32_t FileNo = 0;   // 4 bytes  the number its blocks carry
  std::uint16_t Flags = 0;    // 2 bytes  CFF_* bits
  std::uint8_t FileType = 0;  // 1 byte   file_type: 0 file, 1 folder, 2/3 support file, 4 language pack
  std::string FileName;       // string   path on the build machine; empty for folders
  SharedText DestDir;         // string   destination folder spec
  SharedText OSVersions;      // string   empty, or the Windows versions ("6.1") it is for
  std::int64_t FileSize = 0;  // 8 bytes  uncompressed size; -1 for folders
  double FileDate = 0;        // 8 bytes  IEEE-754 days since 1899-12-30, local time; -1.0 for folders
};

// Support files (2, 3) and language packs (4): the loader unpacks them, chunk by chunk with a
// freshly loaded decompressor, before any page shows; the install run does not copy them.
constexpr bool IsUnpackedByTheLoader(std::uint8_t fileType) {
  return fileType >= file_type::kSupport && fileType <= file_type::kLanguagePack;
}

struct TCOMPILE_REG_DATA {     // stored: four strings, then ValueType
  std::string KeyPath;         // string  display root \ root key name \ subkey
  std::string ValueName;       // string  "@" default value; empty: only create the key
  std::string ValueData;       // string  text, or hexadecimal digits for types 1 and 2
  std::string Reserved;        // string  not interpreted
  std::uint8_t ValueType = 0;  // 1 byte  value_type: 0 string, 1 32-bit integer (hex), 2 binary (hex pairs)
};

struct TCOMPILE_SHOTCUT_DATA {  // stored: Location, Name, Target, Arguments, Description, IconFile, Kind
  std::string Location;         // string  "开始菜单" / "桌面" / "快速启动栏", then a subfolder path
  std::string Name;             // string  file name without extension
  std::string Target;           // string  build-machine path, or a URL for kind 1
  std::string Arguments;        // string
  std::string Description;      // string
  std::string IconFile;         // string  empty for the default icon
  std::uint8_t Kind = 0;        // 1 byte  shortcut_kind: 0 link, 1 Internet shortcut, 2 link only if Target is set
};

struct TCOMPILE_COMPONENT_DATA {  // stored in this order
  std::string Name;               // string   shown on the components page
  std::string Reserved1;          // string   not interpreted
  std::string FileName;           // string   the program to run (build-machine path)
  std::string CheckKey;           // string   empty, or root key \ subkey to test
  std::string CheckValue;         // string   value name tested under CheckKey
  std::string Reserved2;          // string   not interpreted
  std::string Reserved3;          // string   not interpreted
  std::uint8_t RunPhase = 0;      // 1 byte   0 before the files are copied, 1 after
  std::int32_t Size = 0;          // 4 bytes  size shown and added to the space needed
};

struct SettingsBlock {
  TCOMPILE_HEAD_DATA Head;
  std::vector<TCOMPILE_INFO_DATA> Infos;
  std::vector<TCOMPILE_FILE_DATA> Files;
  std::vector<TCOMPILE_REG_DATA> Regs;
  std::vector<TCOMPILE_SHOTCUT_DATA> Shortcuts;
  std::vector<TCOMPILE_COMPONENT_DATA> Components;
};

// Parses a settings block. Throws FormatError naming the section, entry and field when the
// head, a count, an offset or a string length does not fit the block.
SettingsBlock ParseSettingsBlock(ByteView bytes);

// Writes a settings block; the head's counts, offsets and byte sizes are computed, its other
// fields taken from `settings.Head`. Throws FormatError for a head text over 255 bytes.
Bytes WriteSettingsBlock(const SettingsBlock& settings);

}  // namespace format
