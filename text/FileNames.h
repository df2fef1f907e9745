#pragma once
// Rules for single file and folder names in GBK text: which names Windows keeps as written, and
// how free text (a product name, a setting) becomes such a name.
//
// Windows forbids \ / : * ? " < > | and the control characters in a name, drops trailing dots and
// blanks without a word, and opens a device instead of a file for CON, PRN, AUX, NUL, COM1-COM9
// and LPT1-LPT9, also when an extension follows ("nul.txt"). A name that breaks these rules either
// fails half-way through an install or quietly means something else (".." climbs a level, a colon
// writes into an alternate data stream), so names from a package are checked before they are used.

#include <string>
#include <string_view>

// Why `name` cannot stand as one file or folder name; empty when it can. The reason is GBK text
// for the user ("名称为空", "“..”指向上一级文件夹", ...).
std::string FileNameProblem(std::string_view name);

// `text` made into a name FileNameProblem accepts: each forbidden character becomes "_",
// trailing dots and blanks are dropped, a device name gets "_" appended, and an empty result
// becomes "_". Text that already is a valid name comes back unchanged. GBK characters are kept
// whole (a second byte 0x5C or 0x7C is not a backslash or a bar).
std::string MakeValidFileName(std::string_view text);

// A folder path relative to some base, from free text: split at "\", empty pieces dropped, each
// piece made valid by MakeValidFileName (so "..", a colon or a "/" can never lead elsewhere), then
// joined with "\" again. The empty text stays empty.
std::string MakeValidFolderPath(std::string_view text);

// Why a file record of the package cannot be used by its name; empty when it can. Checked is the
// name part of its build-time `FileName` (the text after its last "\", "/" or ":"), which becomes
// the name of the installed or unpacked file; for a component program (type 3) also the name of
// the folder above it (when there is one), which becomes a folder of the work folder. Folder
// records (type 1) carry no name and are checked only when they do; records of unknown types are
// never used by name.
std::string FileRecordNameProblem(std::string_view fileName, unsigned fileType);
