/*
 * Holds the help texts as string literals compiled into the program and hands them out as C
 * strings. A command's text is found by walking a table of name and text pairs, while the
 * tool-wide text is joined once from the command summary and the exit-status list. The usage
 * pointers refer to storage that lasts as long as the program, so callers neither free nor copy
 * them. No arguments are parsed and nothing is printed here; the version line is the one text
 * built anew on each call.
 */
#include "Usage.h"

#include <cstring>

#include "format/SettingsBlock.h"

#ifndef PKGTOOL_VERSION
// Used when the build defines no version of its own; the version line then begins "pkgtool 0". A
// definition from the build must be a quoted string: VersionText adds it to a std::string, and a
// bare 1.2 would not compile.
#define PKGTOOL_VERSION "0"
#endif

namespace pkgtool {

namespace {

// ToolUsage appends this to its own text, so the codes show in the tool's usage and not in a
// command's. The second line is indented by the 13 characters of "exit status: " to keep the codes
// in one column. Code 5 is also what RunWinget returns as kWingetRefused, so the two have to
// change together.
const char kExitCodes[] =
    "exit status: 0 ok, 1 damaged package, 2 wrong command line, 3 manifest error, 4 file error,\n"
    "             5 the package cannot be built as asked; an interrupted build leaves no output\n";

// Both pointers refer to string literals, so an entry owns nothing and the table needs no cleanup.
struct CommandText {
  const char* command;
  const char* usage;
};

// The text is plain prose that nothing checks against the parsers. A default or limit named here
// is set elsewhere, for example "Proprietary" and zh-CN in WingetOptions or 64 threads in
// kMaxThreads, and has to be changed in both places. A new command needs an entry here and a line
// in ToolUsage, since neither is derived from the other. Within an entry the literals join without
// a separator, so each line carries its own \n, and the one comma after the name is what keeps
// name and text apart.
const CommandText kCommands[] = {
    {"new",
     "usage: pkgtool new FOLDER -o MANIFEST [--name NAME] [--wizard] [--language en]\n"
     "  Writes a starter manifest for the application in FOLDER: product name (NAME, else the\n"
     "  folder's name), version, publisher, install folder under Program Files, start-menu folder,\n"
     "  uninstaller with its entry, start-menu and desktop shortcuts to the program (the only or the\n"
     "  first .exe at the top of FOLDER), and a folder entry that packs all of FOLDER, its files\n"
     "  replacing older copies. \"$schema\" names the kit's manifest.schema.json for editors.\n"
     "  Without --wizard the installer installs silently, and the manifest builds as it is:\n"
     "    pkgtool build MANIFEST -o app-setup.exe\n"
     "  --wizard lists the usual pages (welcome, licence, readme, start-menu folder, install\n"
     "  folder, tasks, ready, progress, finish) with folders the user may change; the publisher's\n"
     "  site and the licence and readme files are left as values beginning with \"TODO:\", which\n"
     "  pkgtool build reports until they are filled in or removed.\n"
     "  --language en adds the kit's English language pack: the installer asks for 中文简体 or English.\n"
     "  An existing MANIFEST is never overwritten.\n"},
    {"build",
     "usage: pkgtool build MANIFEST -o OUTPUT [options]\n"
     "  -o OUTPUT               the installer to write; with --disc, a folder\n"
     "  --target win32|win64    the Windows build whose setup.exe and modules go in (default win32,\n"
     "                          the product; win64 is the build the tests run)\n"
     "  --stub FILE             the installer program to put the package in (default: the\n"
     "                          target's setup.exe, found beside pkgtool)\n"
     "  --no-stub               write the package alone, without a program\n"
     "  --resource              resource form: the package goes into the stub's resource \"MEDIA\"\n"
     "                          (of the named type \"RCDATA\") instead of behind it\n"
     "  --modules-dir DIR       where the decompressor, codec library, player and uninstaller are\n"
     "                          (default: $PKGTOOL_MODULES_DIR, else the target's, found beside\n"
     "                          pkgtool in the kit or in the build tree)\n"
     "  --method 0|1|2          compression of the file data: 0 stored, 1 zlib (default), 2 xz\n"
     "  --disc --volume-size N  disc form: OUTPUT receives _Setup.dat, Data_0001.dat, ... and the\n"
     "                          stub; N bytes per volume, below 4 GiB, may end in K, M or G (binary\n"
     "                          units). Volumes of an older build numbered above the last are removed\n"
     "  --threads N             compression threads, 1 to 64 (default: one per processor, fewer when\n"
     "                          free memory is short)\n"
     "  --quiet                 no progress line and no summary\n"
     "  --strict                warnings about the manifest count as errors (for CI)\n"
     "  --make-dirs             make the folders OUTPUT lies in when they are missing\n"
     "  OUTPUT is never one of the build's inputs (the manifest, a file it packs, the stub).\n"
     "  The manifest is checked whole before anything is written: every error and warning is\n"
     "  listed as FILE:LINE:COLUMN: /JSON/POINTER: message (MANIFEST.md in the kit lists every field).\n"},
    {"dump",
     "usage: pkgtool dump PACKAGE\n"
     "  Prints the package as JSON with the manifest's field names (UTF-8); given a \"Source\" for\n"
     "  each file, it builds the same package again.\n"},
    {"extract",
     "usage: pkgtool extract PACKAGE DIR\n"
     "  Writes each file of the package as DIR/<FileNo>_<name>.\n"},
    {"winget",
     "usage: pkgtool winget INSTALLER --url URL [options]\n"
     "  Prints the winget manifests of a built installer (schema 1.28.0: version, installer and\n"
     "  default-locale manifest), from its package's settings, machine type and SHA-256: an exe\n"
     "  installer, machine scope, its switches and exit codes, its uninstall entry.\n"
     "  --url URL               where winget downloads the installer from (http:// or https://)\n"
     "  --id PUBLISHER.PACKAGE  the PackageIdentifier (default: author name and product name)\n"
     "  --license TEXT          the License field (default Proprietary)\n"
     "  --description TEXT      the ShortDescription (default: the product name)\n"
     "  --locale LOCALE         the manifests' locale (default zh-CN)\n"
     "  -o DIR                  write the three files into DIR (<id>.yaml, <id>.installer.yaml,\n"
     "                          <id>.locale.<locale>.yaml) instead of printing them\n"},
    {"verify",
     "usage: pkgtool verify PACKAGE\n"
     "  Decodes every file and checks it against its entry, and says whether the program holding\n"
     "  the package is code-signed (the certificates themselves are not checked).\n"},
};

}  // namespace

std::string VersionText() {
  // The explicit std::string makes the first + a string concatenation; two literals cannot be
  // added. The format number comes from the settings block's constant, so it follows the format
  // without an edit here.
  return std::string("pkgtool ") + PKGTOOL_VERSION + " (package format " +
         std::to_string(format::kSettingsFormatVersion) + ")\n";
}

const char* ToolUsage() {
  // Built on the first call and kept, which is what lets a plain pointer be returned. The
  // std::string is needed because kExitCodes is a named array, and only literals written side by
  // side are joined by the compiler.
  static const std::string text = std::string(
                                      "usage: pkgtool COMMAND [ARGUMENTS]\n"
                                      "  new FOLDER -o MANIFEST [--wizard]      a starter manifest for the application in FOLDER\n"
                                      "  build MANIFEST -o OUTPUT [options]     an installer from a manifest\n"
                                      "  dump PACKAGE                           the package as JSON (manifest field names)\n"
                                      "  extract PACKAGE DIR                    each file as DIR/<FileNo>_<name>\n"
                                      "  verify PACKAGE                         decode every file and check it\n"
                                      "  winget INSTALLER --url URL             the installer's winget manifests\n"
                                      "  PACKAGE is a program with a package at its end (also when signed) or in its \"MEDIA\" resource,\n"
                                      "  a bare package, or _Setup.dat with its volumes beside it.\n"
                                      "  pkgtool COMMAND --help shows a command's options; pkgtool --version the version.\n") +
                                  kExitCodes;
  // Stays valid between calls because the string is static and const, so its buffer is never
  // reallocated.
  return text.c_str();
}

// Names must match exactly, including case: "build" is found, "Build" and an empty string are not.
// The caller has to test for nullptr before printing the result.
const char* CommandUsage(const std::string& command) {
  for (const CommandText& c : kCommands) {
    // One side is a std::string, so this compares the characters and not the two addresses.
    if (command == c.command) return c.usage;
  }
  return nullptr;
}

}  // namespace pkgtool
