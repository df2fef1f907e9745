#pragma once
// The uninstall log: what the installer created, for the uninstaller.
//
//   offset 0    TUNS_HEAD_DATA (544 bytes)
//   offset 544  N: 4 bytes, the compressed body's length
//   offset 548  body: one zlib stream (level 9) of N bytes, which inflates to
//                 file section      FilesCount x (string FileName, 1 byte Kind, 2 bytes Flags)
//                 registry section RegCount   x (string KeyPath, string ValueName)
//                 extra block      ExtraBytes bytes (empty from this installer)
//                 language texts   one string (count 0 when none), ending the body
//
// Sections follow one another without gaps; the head gives their body positions. "string" is an
// int32 byte count and that many GBK bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "format/Bytes.h"

namespace format {

constexpr std::size_t kUninstallHeadSize = 544;
// The body inflates to at most this many bytes; more means a damaged or hostile log.
constexpr std::size_t kMaxUninstallBodySize = 256u * 1024 * 1024;
// A log file larger than this is not one the installer wrote (its body is stored compressed).
constexpr std::size_t kMaxUninstallLogFileSize = 256u * 1024 * 1024;

struct TUNS_HEAD_DATA {             // 544 bytes
  std::string ProductName;          //   0 256  counted field (cut to 255 bytes)
  std::string UninstallKey;         // 256 256  counted field: subkey under the Windows uninstall list
  std::uint32_t FilesOffset = 0;    // 512   4  file section's position in the body (0)
  std::uint32_t FilesBytes = 0;     // 516   4
  std::uint32_t FilesCount = 0;     // 520   4
  std::uint32_t RegOffset = 0;      // 524   4
  std::uint32_t RegBytes = 0;       // 528   4
  std::uint32_t RegCount = 0;       // 532   4
  std::uint32_t ExtraOffset = 0;    // 536   4
  std::uint32_t ExtraBytes = 0;     // 540   4
};

// TUNS_FILE_DATA::Kind. The field keeps the stored byte, which may hold a value neither names.
namespace uns_kind {
enum UnsKind : std::uint8_t {
  kFile = 0,    // a file or shortcut file
  kFolder = 1,  // a folder the installer created
};
}  // namespace uns_kind

struct TUNS_FILE_DATA {       // stored: FileName, Kind, Flags
  std::string FileName;       // string   full path; a folder without trailing backslash
  std::uint8_t Kind = 0;      // 1 byte   uns_kind: 0 file or shortcut file, 1 folder the installer created
  std::uint16_t Flags = 0;    // 2 bytes  the file entry's CFF_* flags; 0 for folders and shortcuts
};

struct TUNS_REG_DATA {        // stored: KeyPath, ValueName
  std::string KeyPath;        // string  as the package stores it
  std::string ValueName;      // string  as written; empty when only the key was created
};

struct UninstallLog {
  TUNS_HEAD_DATA Head;
  std::vector<TUNS_FILE_DATA> Files;
  std::vector<TUNS_REG_DATA> Regs;
  Bytes Extra;
  std::string LangTexts;  // comma list of "code=text" lines of the chosen language
};

// The complete log file. Head offsets, sizes and counts are computed; ProductName and
// UninstallKey are cut to 255 bytes at a character boundary.
Bytes WriteUninstallLog(const UninstallLog& log);

class UninstallFileList;
// The same from the parts, the file entries as the installer gathers them; the body is
// compressed as it is laid out, so it is never held whole.
Bytes WriteUninstallLog(const TUNS_HEAD_DATA& head, const UninstallFileList& files,
                        const std::vector<TUNS_REG_DATA>& regs, ByteView extra, const std::string& langTexts);

// Parses a log file. Throws FormatError naming the field when anything does not fit: also when the
// sections do not lie one after the other as the head's offsets and sizes say, or when bytes follow
// the language texts or the compressed body.
UninstallLog ReadUninstallLog(ByteView file, std::size_t maxBody = kMaxUninstallBodySize);

}  // namespace format
