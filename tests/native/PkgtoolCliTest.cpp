// pkgtool's command line: exit codes, where each text goes, and how it finds the stub and modules
// of a target beside its own file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PkgtoolTestSupport.h"
#include "format/PackageRecords.h"

using pkgtool_test::ScratchFolder;

namespace {

using pkgtool_test::ProgramResult;
using Arguments = std::vector<std::string>;

// The list is taken by value because the program's own path goes in front of it as the first
// argument, while the table rows that callers pass are const and must stay as written. An empty
// list still runs pkgtool, just without a command.
ProgramResult RunPkgtool(Arguments arguments) {
  arguments.insert(arguments.begin(), PKGTOOL_PATH);
  return pkgtool_test::RunProgram(arguments);
}

// Without a newline, find returns npos and substr gives the whole text, so an empty stream yields
// an empty line rather than an exception. The newline itself is left out.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A file that ReadPeMachine takes for a Windows program of `machine` (0x014C x86, 0x8664 x64).
void WriteFakeProgram(const std::filesystem::path& path, std::uint16_t machine, char tag) {
  // Only the fields that lead to the machine type are filled in: "MZ" at 0, the offset of the PE
  // header at 0x3C (here 0x40), the signature at 0x40 and the machine at 0x44. The zero fill also
  // supplies the two zero bytes that complete the signature at 0x42 and 0x43.
  format::Bytes bytes(0x48, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  bytes[0x40] = 'P';
  bytes[0x41] = 'E';
  // The machine type is stored low byte first: 0x8664 becomes 64 86, and 0x014C becomes 4C 01.
  bytes[0x44] = static_cast<std::uint8_t>(machine & 0xFF);
  bytes[0x45] = static_cast<std::uint8_t>(machine >> 8);
  // The tag lands at index 0x48, right after the 0x48 bytes above, and makes the file 0x49 bytes
  // long. It tells otherwise equal fakes apart, so a finished installer shows which of them became
  // its stub.
  bytes.push_back(static_cast<std::uint8_t>(tag));
  std::filesystem::create_directories(path.parent_path());
  pkgtool_test::WriteFile(path, bytes);
}

// A copy of pkgtool at `where` (a kit's bin/pkgtool or a build tree's tools/pkgtool/pkgtool).
void CopyPkgtool(const std::filesystem::path& where) {
  // The search for the target's parts starts from where the program's own file lies, so the tests
  // need a real copy inside each imitated layout. copy_file does not create folders and throws if
  // the file already exists, so each place can be filled only once.
  std::filesystem::create_directories(where.parent_path());
  std::filesystem::copy_file(PKGTOOL_PATH, where);
  // This replaces the whole mode with read, write and execute for the owner, so the copy can be
  // started.
  std::filesystem::permissions(where, std::filesystem::perms::owner_all);
}

}  // namespace

// Each argument line with its exit code, the stream it answers on, and the first line there.
TEST(PkgtoolCli, ExitCodesAndFirstLines) {
  ScratchFolder folder;
  pkgtool_test::WriteText(folder / "a.txt", "some data");
  // Files is an array holding one object, hence the extra level of braces. The object type keeps
  // its keys sorted and dump() without an indent writes everything on one line, which fixes the
  // line and column that the expected messages quote.
  nlohmann::json manifest = {
      {"UninstallKey", "K"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", {{{"FileName", "C:\\a.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "a.txt"}}}},
      {"Modules", {{"Decompressor", ""}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}}},
  };
  pkgtool_test::WriteText(folder / "good.json", manifest.dump());
  // A link to a file outside the package: may be meant, so a warning.
  nlohmann::json warned = manifest;
  // The copy is taken before Colour is added to the manifest below, so this one still loads and
  // gets as far as its warning.
  warned["Settings"].push_back({{"Section", "附加任务"}, {"Key", "创建桌面快捷方式"}, {"Value", "是"}, {"Kind", 1}});
  warned["Shortcuts"] = {{{"Location", "桌面"}, {"Name", "记事本"}, {"Target", "C:\\Windows\\notepad.exe"}}};
  pkgtool_test::WriteText(folder / "warned.json", warned.dump());
  // The expected position 1:12 follows from the sorted keys: Files comes first in the manifest and
  // Colour first in its entry, so the text starts with {"Files":[{"Colour" and the opening quote
  // of Colour is the 12th character. A new field that sorts before either of them would move the
  // column.
  manifest["Files"][0]["Colour"] = "red";
  pkgtool_test::WriteText(folder / "bad.json", manifest.dump());
  // A trailer with the package Marker and an unknown method: a package, damaged.
  format::Bytes trailer(format::kTrailerSize, 0);
  // The Marker is what separates this file from a.txt: both make pkgtool exit with 1, but a.txt
  // "holds no package", while this one is reported as damaged. The value at index 8 returns in the
  // expected message as Method 32.
  trailer[0] = format::kPackageMarker;
  trailer[8] = 32;
  pkgtool_test::WriteFile(folder / "damaged.bin", trailer);
  const std::string dir = folder.Path().string() + "/";

  enum Stream { kOut, kErr, kNone };
  const std::string good = dir + "good.json";
  // The statuses fall into groups: 0 for success, 1 for a file that is no package or a damaged
  // one, 2 for a wrong command line, 3 for a manifest that is refused (with --strict, also for its
  // warnings), 4 for files and folders that cannot be found or opened, and 5 for a package that
  // cannot be built. The rows share one folder and run in order: the build of p.bin has to stay
  // ahead of the row that verifies it.
  const struct {
    Arguments arguments;
    int status;
    Stream stream;    // where the first line is
    std::string line;  // the start of the first line
  } cases[] = {
      {{}, 2, kErr, "pkgtool: no command given"},
      {{"--help"}, 0, kOut, "usage: pkgtool COMMAND [ARGUMENTS]"},
      {{"-h"}, 0, kOut, "usage: pkgtool COMMAND [ARGUMENTS]"},
      {{"help"}, 0, kOut, "usage: pkgtool COMMAND [ARGUMENTS]"},
      {{"--version"}, 0, kOut, "pkgtool 1.0 (package format 6)"},
      {{"frobnicate"}, 2, kErr, "pkgtool: unknown command \"frobnicate\""},
      {{"build", "--help"}, 0, kOut, "usage: pkgtool build MANIFEST -o OUTPUT [options]"},
      {{"new", "-h"}, 0, kOut, "usage: pkgtool new FOLDER -o MANIFEST [--name NAME]"},
      {{"dump", "--help"}, 0, kOut, "usage: pkgtool dump PACKAGE"},
      {{"extract", "--help"}, 0, kOut, "usage: pkgtool extract PACKAGE DIR"},
      {{"verify", "--help"}, 0, kOut, "usage: pkgtool verify PACKAGE"},
      {{"build", good}, 2, kErr, "pkgtool: build needs MANIFEST and -o OUTPUT"},
      {{"build", good, "-o", dir + "p", "--method", "3"}, 2, kErr, "pkgtool: --method must be 0, 1 or 2"},
      {{"build", good, "-o", dir + "p", "--target", "win16"}, 2, kErr,
       "pkgtool: --target must be win32 or win64, not \"win16\""},
      {{"build", good, "-o", dir + "p", "--stub", "x.exe", "--no-stub"}, 2, kErr,
       "pkgtool: --stub and --no-stub exclude each other"},
      {{"build", good, "-o", dir + "p", "--colour"}, 2, kErr, "pkgtool: unknown option --colour"},
      {{"build", good, "-o"}, 2, kErr, "pkgtool: -o needs a value"},
      {{"dump"}, 2, kErr, "pkgtool: dump needs PACKAGE"},
      {{"extract", dir + "p.bin"}, 2, kErr, "pkgtool: extract needs DIR"},
      {{"verify", dir + "p.bin", dir + "q.bin"}, 2, kErr, "pkgtool: unexpected argument " + dir + "q.bin"},
      {{"verify", "--all", dir + "p.bin"}, 2, kErr, "pkgtool: unknown option --all"},
      {{"build", dir + "bad.json", "-o", dir + "p.bin", "--no-stub"}, 3, kErr,
       dir + "bad.json:1:12: /Files/0/Colour: unknown field"},
      {{"build", good, "-o", dir + "d", "--no-stub", "--disc", "--volume-size", "8"}, 5, kErr,
       "pkgtool: cannot build the package: "},
      {{"build", good, "-o", dir + "p.bin", "--no-stub"}, 0, kOut, "wrote " + dir + "p.bin: 1 entries"},
      {{"build", good, "-o", dir + "q.bin", "--no-stub", "--quiet"}, 0, kNone, ""},
      {{"verify", dir + "p.bin"}, 0, kOut, dir + "p.bin: 1 entries, 1 blocks, all sound"},
      {{"verify", dir + "a.txt"}, 1, kErr, "pkgtool: not a package: " + dir + "a.txt holds no package"},
      {{"dump", dir + "damaged.bin"}, 1, kErr, "pkgtool: damaged package: package trailer: Method 32"},
      {{"build", good, "-o", good, "--no-stub"}, 2, kErr, "pkgtool: -o " + good + " is the manifest: the build would overwrite it"},
      {{"build", good, "-o", dir + "a.txt", "--no-stub"}, 2, kErr,
       "pkgtool: -o " + dir + "a.txt is a file the build packs (/Files/0)"},
      {{"build", good, "-o", dir + "no/such/p.bin", "--no-stub"}, 4, kErr, "pkgtool: the folder " + dir + "no/such does not exist"},
      {{"build", good, "-o", dir + "made/p.bin", "--no-stub", "--make-dirs"}, 0, kOut, "wrote " + dir + "made/p.bin"},
      {{"build", dir + "warned.json", "-o", dir + "w.bin", "--no-stub", "--quiet"}, 0, kErr, dir + "warned.json:1:"},
      {{"build", dir + "warned.json", "-o", dir + "w.bin", "--no-stub", "--strict"}, 3, kErr, dir + "warned.json:1:"},
      {{"dump", dir + "nothing.bin"}, 4, kErr, "pkgtool: cannot open"},
  };
  for (const auto& c : cases) {
    std::string shown = "pkgtool";
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const ProgramResult result = RunPkgtool(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    // The other stream must be empty, so each row also proves that nothing strays there. That is
    // why the row with a warning and status 0 passes --quiet: otherwise the summary would appear
    // on standard output beside the warning on standard error.
    const std::string& text = c.stream == kOut ? result.out : result.err;
    const std::string& other = c.stream == kOut ? result.err : result.out;
    // With kNone neither stream may hold anything, so there is no first line and no final newline
    // to check.
    if (c.stream == kNone) {
      EXPECT_EQ(result.out + result.err, "");
      continue;
    }
    // Only the start is compared, so a row can stop before text that may vary, such as the reason
    // after "cannot build the package: ". If the line is shorter than expected, substr returns
    // what there is and the comparison fails with both texts shown.
    EXPECT_EQ(FirstLine(text).substr(0, c.line.size()), c.line) << text;
    EXPECT_EQ(other, "");
    // Every message ends its line, so the shell's prompt or the next message starts on its own.
    EXPECT_EQ(text.back(), '\n');
  }
  // A wrong command line is followed by the usage of that command.
  const ProgramResult wrong = RunPkgtool({"extract", dir + "p.bin"});
  // The newline in front of "usage" requires the usage to start on a line of its own, after the
  // error message.
  EXPECT_NE(wrong.err.find("\nusage: pkgtool extract PACKAGE DIR\n"), std::string::npos) << wrong.err;
}

// With no --stub and no --modules-dir, pkgtool takes the target's parts from the kit or the build
// tree it sits in; win32 unless --target or the stub's machine type says otherwise.
TEST(PkgtoolCli, FindsTheTargetsPartsBesideItself) {
  ScratchFolder folder;
  pkgtool_test::WriteText(folder / "a.txt", "some data");
  // Unlike the other manifests here, this one has no Modules, so the build has to find the modules
  // as well as the stub.
  const nlohmann::json manifest = {
      {"UninstallKey", "K"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", {{{"FileName", "C:\\a.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "a.txt"}}}},
  };
  pkgtool_test::WriteText(folder / "app.json", manifest.dump());

  // A kit: bin/pkgtool, win32/ complete; win64/ absent.
  const std::filesystem::path kit = folder / "kit";
  CopyPkgtool(kit / "bin/pkgtool");
  // A kit keeps all five programs flat in one folder per target, one level above bin. The tag is
  // the first letter of the name, so the kit's stub ends in 's'.
  for (const char* name : {"setup.exe", "unmxzip.dll", "liblzma-5.dll", "player.dll", "uninstall.exe"}) {
    WriteFakeProgram(kit / "win32" / name, 0x014C, name[0]);
  }
  // A build tree: build/native/tools/pkgtool/pkgtool beside build/win64 (and no build/win32).
  const std::filesystem::path build = folder / "build";
  // In a build tree the target's folder lies three levels above the tool's own folder, and each
  // part has a sub-folder of its own. Only win64 exists here and only win32 in the kit, so each
  // tool has one target it can serve and one it cannot.
  CopyPkgtool(build / "native/tools/pkgtool/pkgtool");
  WriteFakeProgram(build / "win64/setup/setup.exe", 0x8664, 's');
  WriteFakeProgram(build / "win64/modules/decompressor/unmxzip.dll", 0x8664, 'u');
  WriteFakeProgram(build / "win64/modules/decompressor/liblzma-5.dll", 0x8664, 'l');
  WriteFakeProgram(build / "win64/modules/player/player.dll", 0x8664, 'p');
  WriteFakeProgram(build / "win64/uninstaller/uninstall.exe", 0x8664, 'n');
  // This stub lies outside both layouts and has its own tag, so 'o' in the installer proves that
  // --stub won over the 's' program found beside the tool.
  WriteFakeProgram(folder / "other64.exe", 0x8664, 'o');

  const std::string app = (folder / "app.json").string();
  const std::string out = folder.Path().string() + "/out.exe";
  const std::string kitTool = (kit / "bin/pkgtool").string();
  const std::string buildTool = (build / "native/tools/pkgtool/pkgtool").string();
  const std::string other64 = (folder / "other64.exe").string();
  // An explicit stub settles the target but not the modules. With other64.exe and no --target the
  // machine type selects win64: the kit fails because it has no win64 folder, while the build tree
  // succeeds with stub 'o' and its own modules. If --target contradicts the stub, the build fails
  // as well.
  const struct {
    std::string tool;
    Arguments options;
    int status;
    std::string message;  // in the output; for a build that succeeds, the stub's last byte
  } cases[] = {
      {kitTool, {}, 0, "s"},
      {kitTool, {"--target", "win32", "--quiet"}, 0, "s"},
      {kitTool, {"--target", "win64"}, 4, "pkgtool: no win64 build found beside pkgtool; looked in:"},
      {kitTool, {"--stub", other64}, 4, "pkgtool: no win64 build found beside pkgtool"},
      {kitTool, {"--stub", other64, "--target", "win32"}, 4, "is a win64 program, but --target asks for win32"},
      {buildTool, {"--target", "win64"}, 0, "s"},
      {buildTool, {"--stub", other64}, 0, "o"},
      {buildTool, {}, 4, "pkgtool: no win32 build found beside pkgtool; looked in:"},
  };
  for (const auto& c : cases) {
    Arguments arguments = {c.tool, "build", app, "-o", out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.tool + " " + (c.options.empty() ? "" : c.options[0]));
    // The rows share one output path. An installer left by an earlier row would break the check
    // that a failed build writes nothing, or could pass for the result of this one.
    std::filesystem::remove(out);
    const ProgramResult result = pkgtool_test::RunProgram(arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    if (c.status != 0) {
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    const format::Bytes installer = pkgtool_test::ReadFile(out);
    // The stub alone is 0x49 bytes, so a larger file shows that something was added to it. ASSERT
    // ends the test here, because the next line would otherwise read beyond a short file.
    ASSERT_GT(installer.size(), 0x49u);
    // The stub stands at the start of the installer, so its tag keeps the index 0x48 it had in the
    // fake program.
    EXPECT_EQ(installer[0x48], static_cast<std::uint8_t>(c.message[0])) << "the stub is not the expected one";
  }
}

// On a terminal, build shows one progress line rewritten in place and clears it before the
// summary; in a pipe, and with --quiet, there is none.
TEST(PkgtoolCli, ProgressLineOnlyOnATerminal) {
  ScratchFolder folder;
  // 6u << 20 is 6,291,456 bytes, shown as 6.3 MB in the progress line because a megabyte counts as
  // 1,000,000 bytes there.
  pkgtool_test::WriteFile(folder / "big.bin", format::Bytes(6u << 20, 0x5A));  // two pieces
  const nlohmann::json manifest = {
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", {{{"FileName", "C:\\big.bin"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "big.bin"}}}},
      {"Modules", {{"Decompressor", ""}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}}},
  };
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  const Arguments build = {PKGTOOL_PATH, "build", (folder / "m.json").string(), "-o", (folder / "p.bin").string(),
                           "--no-stub", "--method", "0", "--threads", "1"};
  std::string commandLine;
  // script takes the command as a single string and hands it to a shell, so each argument is
  // quoted to keep blanks and special characters in the paths intact.
  for (const std::string& argument : build) commandLine += (commandLine.empty() ? "" : " ") + pkgtool_test::ShellQuote(argument);
  // script(1) gives the program a terminal.
  const ProgramResult terminal = pkgtool_test::RunProgram({"script", "-qec", commandLine, "/dev/null"});
  EXPECT_EQ(terminal.status, 0) << terminal.out;
  EXPECT_NE(terminal.out.find("\r  6.3 of 6.3 MB (100%), "), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find(" MB/s, 1 of 1 files"), std::string::npos) << terminal.out;
  // The carriage return directly before "wrote" shows that the cursor went back to the start of
  // the line before the summary was printed.
  EXPECT_NE(terminal.out.find("\rwrote "), std::string::npos) << terminal.out;

  const ProgramResult quiet = pkgtool_test::RunProgram({"script", "-qec", commandLine + " --quiet", "/dev/null"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");

  const ProgramResult piped = pkgtool_test::RunProgram(build);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(FirstLine(piped.out).substr(0, 6), "wrote ");
  // This check works only in the pipe: a terminal turns each newline into a carriage return and a
  // newline, so '\r' would be found there even without a progress line.
  EXPECT_EQ(piped.out.find('\r'), std::string::npos);
}

// Sizes and counts are whole numbers within their range: a sign, a fraction or a number beyond
// the range is a wrong command line, before anything is read or written.
TEST(PkgtoolCli, SizesAndCountsAreCheckedAgainstTheirRange) {
  ScratchFolder folder;
  pkgtool_test::WriteText(folder / "a.txt", "some data");
  const nlohmann::json manifest = {
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", {{{"FileName", "C:\\a.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "a.txt"}}}},
      {"Modules", {{"Decompressor", ""}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}}},
  };
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  const std::string out = (folder / "out").string();
  // Two kinds of mistake get different messages: text that is no plain number ("-1", "2K", " 2")
  // and a number beyond the limits. Some values would look valid after wrapping: 4294967297 is
  // 2^32 + 1 and would become 1 in 32 bits, and 18446744073709551621 is 2^64 + 5 and would become
  // 5 in 64 bits. 4G is 4294967296, one above the limit, while 4194303K is 4294966272 and fits.
  const struct {
    Arguments options;
    int status;
    std::string message;  // the start of standard error's first line
  } cases[] = {
      {{"--threads", "-1"}, 2, "pkgtool: --threads: \"-1\" is not a thread count from 1 to 64"},
      {{"--threads", "0"}, 2, "pkgtool: --threads: 0 is out of range: a thread count from 1 to 64"},
      {{"--threads", "65"}, 2, "pkgtool: --threads: 65 is out of range"},
      {{"--threads", "4294967297"}, 2, "pkgtool: --threads: 4294967297 is out of range"},
      {{"--threads", "2K"}, 2, "pkgtool: --threads: \"2K\" is not a thread count"},
      {{"--threads", " 2"}, 2, "pkgtool: --threads: \" 2\" is not a thread count"},
      {{"--threads", "64", "--quiet"}, 0, ""},
      {{"--disc", "--volume-size", "-5"}, 2, "pkgtool: --volume-size: \"-5\" is not a size in bytes"},
      {{"--disc", "--volume-size", "+5"}, 2, "pkgtool: --volume-size: \"+5\" is not a size in bytes"},
      {{"--disc", "--volume-size", "0"}, 2, "pkgtool: --volume-size: 0 is out of range"},
      {{"--disc", "--volume-size", "1.5M"}, 2, "pkgtool: --volume-size: \"1.5M\" is not a size in bytes"},
      {{"--disc", "--volume-size", "4G"}, 2, "pkgtool: --volume-size: 4G is out of range: a size in bytes (K, M, G "
                                             "allowed) from 1 to 4294967295"},
      {{"--disc", "--volume-size", "18446744073709551621"}, 2, "pkgtool: --volume-size: 18446744073709551621 is out"},
      {{"--disc", "--volume-size", "4194303K", "--quiet"}, 0, ""},
      {{"--disc", "--volume-size", "4294967295", "--quiet"}, 0, ""},
  };
  for (const auto& c : cases) {
    Arguments arguments = {"build", (folder / "m.json").string(), "-o", out, "--no-stub"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // Each row needs at least two options for this indexing. The last one is added because in the
    // --disc rows the tested value comes third.
    SCOPED_TRACE(c.options[0] + " " + c.options[1] + " " + c.options.back());
    const ProgramResult result = RunPkgtool(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Rows that succeed have an empty message, and comparing zero characters holds for any output,
    // so for them only the status counts.
    EXPECT_EQ(FirstLine(result.err).substr(0, c.message.size()), c.message) << result.err;
    if (c.status != 0) {
      EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Depending on the options the output may be a file or a folder; remove_all handles both, and
    // a missing path too. The next row's check that nothing was written needs it gone.
    std::filesystem::remove_all(out);
  }
}
