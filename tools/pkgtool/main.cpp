// pkgtool: builds packages from a manifest and inspects them.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Dump.h"
#include "GbkConversion.h"
#include "HostFiles.h"
#include "Inspect.h"
#include "InterruptCleanup.h"
#include "KitParts.h"
#include "Manifest.h"
#include "OutputSafety.h"
#include "PackageFiles.h"
#include "PackageBuilder.h"
#include "ProgressLine.h"
#include "StarterManifest.h"
#include "ThreadBudget.h"
#include "Usage.h"
#include "WingetCommand.h"
#include "format/FormatError.h"

namespace {

// Exit codes; a number is never reused for another meaning.
enum ExitCode : int {
  // Help and version requests return this too, as does `new` once its manifest is written.
  kOk = 0,
  kDamagedPackage = 1,  // dump/extract/verify: the package is damaged, or the file is none
  // An OutputConflict ends with this code as well, though main prints no usage text for it.
  kUsage = 2,           // the command line is wrong
  kManifestError = 3,   // build: the manifest cannot be used
  // Also the fallback for a std::exception that has no handler of its own in main.
  kFileError = 4,       // a file cannot be read or written
  kCannotBuild = 5,     // build: the package cannot take this content (a chunk larger than a
                        // volume, a stream reaching 4 GiB, a text too long for its field, a
                        // thread that cannot start, memory running out)
  kInterrupted = 130,   // Ctrl+C or a closed console (Windows; on Linux the signal ends pkgtool)
};

// A package that cannot be written as asked; reported apart from damaged packages.
struct CannotBuild {
  // The text of the FormatError that Build caught; main puts "cannot build the package:" before
  // it.
  std::string message;
};

// A wrong command line: the message, then the usage of `command` (of the tool when empty).
struct UsageError {
  std::string message;
  // Where CommandUsage returns null for this name, main prints the usage of the whole tool
  // instead.
  std::string command;
};

// Looks at every argument after the command, values of options included, so `build -o -h` prints
// the help instead of building into a file called "-h".
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// The arguments of a command that takes exactly `names.size()` operands and no options.
std::vector<std::string> Operands(const std::string& command, const std::vector<std::string>& args,
                                  const std::vector<const char*>& names) {
  // Options are refused before operands are counted, so a mistyped option is named as such rather
  // than reported as a surplus argument. A lone "-" passes as an operand.
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '-') throw UsageError{"unknown option " + arg, command};
  }
  // The count of arguments doubles as the index of the first missing name: `extract` with one
  // argument reports that it needs DIR. The next check likewise names the first surplus argument.
  if (args.size() < names.size()) throw UsageError{command + " needs " + names[args.size()], command};
  if (args.size() > names.size()) throw UsageError{"unexpected argument " + args[names.size()], command};
  return args;
}

// A whole number of digits only (no sign, no blanks), optionally followed by one of `suffixes`
// (K, M, G: binary units), within [low, high].
std::uint64_t ParseUnsigned(const std::string& text, const char* option, const char* what, std::uint64_t low,
                            std::uint64_t high, bool suffixes) {
  // Errors thrown here show the usage of `build`, the command whose options are parsed with this
  // function.
  const std::string command = "build";
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Whatever follows the leading digits must be exactly one suffix. "64M" splits into 64 and "M";
  // "1.5G" leaves ".5G" and is refused; "-5" and " 5" have no leading digits at all.
  const std::string suffix = text.substr(digits);
  // -1 marks a suffix that is unknown or not allowed for this option; 0 means a plain number.
  const int shift = suffix.empty() ? 0 : !suffixes ? -1 : suffix == "K" ? 10 : suffix == "M" ? 20 : suffix == "G" ? 30 : -1;
  const std::string range = std::string(" from ") + std::to_string(low) + " to " + std::to_string(high);
  if (digits == 0 || shift < 0) {
    throw UsageError{std::string(option) + ": \"" + text + "\" is not " + what + range, command};
  }
  std::uint64_t value = 0;
  bool tooLarge = false;
  for (std::size_t i = 0; i < digits && !tooLarge; ++i) {
    // This is value * 10 + digit > high, rearranged so that nothing can overflow before the test.
    // With high 4294967295, the text 4294967296 reaches its last digit with value 429496729, which
    // exceeds (4294967295 - 6) / 10 = 429496728, and is refused. The subtraction needs a high no
    // smaller than the digit.
    tooLarge = value > (high - static_cast<std::uint64_t>(text[i] - '0')) / 10;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  // Compared before shifting, so that the shift cannot push bits out. For high 4294967295 and "G",
  // high >> 30 is 3: 3G is accepted and 4G refused.
  tooLarge = tooLarge || value > (high >> shift);
  // The lower bound applies to the shifted value, so with low 1 both "0" and "0K" are out of
  // range.
  if (tooLarge || (value << shift) < low) {
    throw UsageError{std::string(option) + ": " + text + " is out of range: " + what + range, command};
  }
  return value << shift;
}

// Fills in what the command line left out: the target's stub and modules, found beside pkgtool.
void ChooseWindowsParts(const pkgtool::BuildManifest& manifest, std::optional<pkgtool::Target> target, bool noStub,
                        pkgtool::BuildOptions& options) {
  // The manifest may name each of the four modules itself; a modules folder is needed as soon as
  // one of them is left out.
  const bool needModules = !manifest.Decompressor || !manifest.CodecLibrary || !manifest.Player || !manifest.Uninstaller;
  // The given stub is read here only if its machine matters: to check it against --target, or to
  // pick modules that match it.
  if (options.Stub && (target || needModules)) {
    const pkgtool::Target stubTarget = pkgtool::TargetOfMachine(pkgtool::ReadPeMachine(*options.Stub));
    if (target && *target != stubTarget) {
      throw pkgtool::IoError("the stub " + pkgtool::PathText(*options.Stub) + " is a " +
                             pkgtool::TargetName(stubTarget) + " program, but --target asks for " +
                             pkgtool::TargetName(*target));
    }
    // Without --target the stub decides, so the modules chosen below are for the same machine as
    // the program that carries them.
    target = stubTarget;
  }
  const pkgtool::Target chosen = target.value_or(pkgtool::Target::Win32);
  options.ModulesMachine = pkgtool::TargetMachine(chosen);
  const bool needStub = !options.Stub && !noStub;
  // --modules-dir wins over the environment variable, and that wins over the folder found beside
  // pkgtool.
  if (!options.ModulesDir) {
    if (const char* fromEnvironment = std::getenv("PKGTOOL_MODULES_DIR")) options.ModulesDir = fromEnvironment;
  }
  // Everything needed is known, so the search beside pkgtool is skipped and its parts need not
  // exist. ModulesDir may stay unset here when the manifest names all four modules.
  if (!needStub && (options.ModulesDir || !needModules)) return;
  const pkgtool::TargetParts parts = pkgtool::FindTargetParts(pkgtool::OwnProgramFile().parent_path(), chosen);
  if (needStub) {
    // The overload with an error code returns false when the check itself fails, so that case ends
    // in the message below too instead of a filesystem exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(parts.Stub, error)) {
      throw pkgtool::IoError("the " + pkgtool::TargetName(chosen) + " installer stub " +
                             pkgtool::PathText(parts.Stub) + " is missing: build it, pass --stub, or --no-stub for a "
                             "package without one");
    }
    options.Stub = parts.Stub;
  }
  if (!options.ModulesDir) options.ModulesDir = parts.ModulesDir;
}

// Reads the options, checks how they combine, loads the manifest, fills in the stub and modules,
// checks the outputs against the inputs, and only then builds. Problems are thrown for main to
// turn into a message and an exit code. Options may come in any order, and the last of a repeated
// one wins.
int Build(const std::vector<std::string>& args) {
  const std::string command = "build";
  pkgtool::BuildOptions options;
  pkgtool::ManifestOptions checks;
  std::string manifestPath;
  std::optional<pkgtool::Target> target;
  bool noStub = false;
  bool haveVolumeSize = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves `i` onto the value, so the loop does not see it as an argument of its own. The next
    // argument is taken even if it begins with a dash.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value", command};
      return args[++i];
    };
    if (arg == "-o") {
      options.Output = pkgtool::PathFromText(value());
    } else if (arg == "--stub") {
      options.Stub = pkgtool::PathFromText(value());
    } else if (arg == "--no-stub") {
      noStub = true;
    } else if (arg == "--target") {
      const std::string& name = value();
      target = pkgtool::ParseTarget(name);
      if (!target) throw UsageError{"--target must be win32 or win64, not \"" + name + "\"", command};
    } else if (arg == "--disc") {
      options.Disc = true;
    } else if (arg == "--resource") {
      options.Resource = true;
    } else if (arg == "--volume-size") {
      // Offsets inside a data volume are 32-bit.
      options.VolumeSize = ParseUnsigned(value(), "--volume-size", "a size in bytes (K, M, G allowed)", 1,
                                         0xFFFFFFFFull, true);
      haveVolumeSize = true;
    } else if (arg == "--method") {
      const std::string& method = value();
      if (method != "0" && method != "1" && method != "2") throw UsageError{"--method must be 0, 1 or 2", command};
      // The check above leaves one digit from 0 to 2, so the subtraction gives the method number
      // itself.
      options.Method = static_cast<std::uint8_t>(method[0] - '0');
    } else if (arg == "--modules-dir") {
      options.ModulesDir = pkgtool::PathFromText(value());
    } else if (arg == "--threads") {
      options.Threads =
          static_cast<unsigned>(ParseUnsigned(value(), "--threads", "a thread count", 1, pkgtool::kMaxThreads, false));
    } else if (arg == "--quiet") {
      options.Quiet = true;
    } else if (arg == "--strict") {
      checks.Strict = true;
    } else if (arg == "--make-dirs") {
      options.MakeDirs = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg, command};
    } else if (manifestPath.empty()) {
      manifestPath = arg;
    } else {
      throw UsageError{"unexpected argument " + arg, command};
    }
  }
  if (manifestPath.empty() || options.Output.empty()) throw UsageError{"build needs MANIFEST and -o OUTPUT", command};
  // Unequal means that one was given without the other, in either direction.
  if (options.Disc != haveVolumeSize) throw UsageError{"--disc and --volume-size go together", command};
  if (noStub && options.Stub) throw UsageError{"--stub and --no-stub exclude each other", command};
  if (options.Resource && (options.Disc || noStub)) {
    throw UsageError{"--resource cannot go with --disc or --no-stub: the package goes into the stub", command};
  }
  const std::filesystem::path manifestFile = pkgtool::PathFromText(manifestPath);
  const pkgtool::BuildManifest manifest = pkgtool::LoadManifest(manifestFile, checks);
  // Reached only when loading succeeded; the warnings of a manifest that failed travel in
  // ManifestError, and main prints them.
  for (const std::string& warning : manifest.Warnings) std::cerr << warning << "\n";
  // Has to come before the output check and the build, since both read the stub and modules folder
  // it fills in.
  ChooseWindowsParts(manifest, target, noStub, options);
  pkgtool::CheckOutputsAgainstInputs(manifestFile, manifest, options);
  pkgtool::BuildReport report;
  {
    // On a terminal only: in a file or pipe the line would be noise.
    std::optional<pkgtool::ProgressLine> progress;
    if (!options.Quiet && pkgtool::IsTerminal(stdout)) {
      progress.emplace(stdout);
      // The callback refers to `progress`, which ends with this block, so options.Progress must
      // not be called after it. Ending there also puts the line's destruction before the final
      // report and before main prints an error.
      options.Progress = [&progress](const pkgtool::BuildProgress& now) { progress->Show(now); };
    }
    try {
      report = pkgtool::BuildPackage(manifest, options);
    } catch (const format::FormatError& error) {
      // main reports a FormatError as a damaged package with code 1. During a build it means that
      // the content does not fit the format, so it is renamed here to end with code 5.
      throw CannotBuild{error.what()};
    }
  }
  if (options.Quiet) return kOk;
  // Decimal megabytes, unlike the binary K, M and G of --volume-size.
  const double megabytes = static_cast<double>(report.FileBytes) / 1e6;
  std::printf("wrote %s: %zu entries, %.1f MB of file data stored in %.1f MB%s in %.2f s (%.1f MB/s)\n",
              pkgtool::PathText(options.Output).c_str(), manifest.Settings.Files.size(), megabytes,
              static_cast<double>(report.StoredBytes) / 1e6,
              options.Disc ? (", " + std::to_string(report.Volumes) + " volume(s)").c_str() : "", report.Seconds,
              report.Seconds > 0 ? megabytes / report.Seconds : 0.0);
  return kOk;
}

// Parses the options, finds the kit files beside pkgtool, then has WriteStarterManifest do the
// work and reports what it wrote along with the next command to run.
int New(const std::vector<std::string>& args) {
  const std::string command = "new";
  pkgtool::StarterOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value", command};
      return args[++i];
    };
    if (arg == "-o") {
      options.Output = pkgtool::PathFromText(value());
    } else if (arg == "--name") {
      options.Name = value();
    } else if (arg == "--wizard") {
      options.Wizard = true;
    } else if (arg == "--language") {
      const std::string& code = value();
      if (code != "en") throw UsageError{"--language: the kit has a language pack for en (English) only, not \"" + code + "\"", command};
      // The name also selects the pack's file: "English" leads to languages/English.ini below.
      options.Language = "English";
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg, command};
    } else if (options.Folder.empty()) {
      options.Folder = pkgtool::PathFromText(arg);
    } else {
      throw UsageError{"unexpected argument " + arg, command};
    }
  }
  if (options.Folder.empty() || options.Output.empty()) throw UsageError{"new needs FOLDER and -o MANIFEST", command};
  const std::filesystem::path toolFolder = pkgtool::OwnProgramFile().parent_path();
  // The result is passed on without a check here, whereas a language pack that was asked for and
  // not found is an error.
  options.Schema = pkgtool::FindKitFile(toolFolder, "manifest.schema.json");
  if (!options.Language.empty()) {
    const std::filesystem::path pack = std::filesystem::path("languages") / (options.Language + ".ini");
    options.LanguagePack = pkgtool::FindKitFile(toolFolder, pack);
    if (!options.LanguagePack) {
      throw pkgtool::IoError("the language pack " + pkgtool::PathText(pack) + " is not beside pkgtool (in its kit, or its "
                             "build tree's folder)");
    }
  }
  pkgtool::StarterReport report;
  try {
    report = pkgtool::WriteStarterManifest(options);
  } catch (const pkgtool::TextError& error) {
    // Text the starter cannot use counts as a wrong command line, so it ends with the usage of
    // `new` and code 2.
    throw UsageError{error.what(), command};
  }
  for (const std::string& warning : report.Warnings) std::cerr << "pkgtool: warning: " << warning << "\n";
  // The suggested setup name comes from the stem, which drops folder and extension: for
  // out/app.json it is app-setup.exe in the current folder.
  std::cout << "wrote " << pkgtool::PathText(options.Output) << " for \"" << report.ProductName << "\": " << report.Files
            << " files in " << report.Folders << " sub-folders"
            << (report.MainProgram.empty() ? std::string() : ", shortcuts to " + report.MainProgram) << "\n"
            << (report.Placeholders == 0 ? std::string()
                                         : "fill in the " + std::to_string(report.Placeholders) +
                                               " values that begin with \"TODO:\" (or remove their entries), then\n")
            << "next: pkgtool build " << pkgtool::PathText(options.Output) << " -o "
            << pkgtool::PathText(options.Output.stem()) << "-setup.exe\n";
  return kOk;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{"no command given", ""};
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << pkgtool::ToolUsage();
    return kOk;
  }
  if (command == "--version") {
    std::cout << pkgtool::VersionText();
    return kOk;
  }
  // This lookup decides which commands exist. The code at the end of Run takes any command not
  // matched before it as `verify`, so a command added to CommandUsage needs its own branch here as
  // well.
  const char* usage = pkgtool::CommandUsage(command);
  if (usage == nullptr) throw UsageError{"unknown command \"" + command + "\"", ""};
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Answered before the command parses anything, so help works with operands missing or options
  // wrong.
  if (AsksForHelp(rest)) {
    std::cout << usage;
    return kOk;
  }
  if (command == "build") return Build(rest);
  if (command == "new") return New(rest);
  if (command == "winget") {
    try {
      return pkgtool::RunWinget(rest, std::cout, std::cerr);
    } catch (const pkgtool::WingetUsageError& error) {
      // Rethrown as this file's own type, so that main adds the usage of `winget`.
      throw UsageError{error.what(), command};
    }
  }
  if (command == "dump") {
    pkgtool::OpenedPackage package(pkgtool::PathFromText(Operands(command, rest, {"PACKAGE"})[0]));
    std::cout << pkgtool::DumpPackage(package).dump(2) << "\n";
    return kOk;
  }
  if (command == "extract") {
    // Both operands are checked before the package is opened.
    const std::vector<std::string> operands = Operands(command, rest, {"PACKAGE", "DIR"});
    pkgtool::OpenedPackage package(pkgtool::PathFromText(operands[0]));
    pkgtool::ExtractPackage(package, pkgtool::PathFromText(operands[1]));
    return kOk;
  }
  // verify
  const std::string path = Operands(command, rest, {"PACKAGE"})[0];
  pkgtool::OpenedPackage package(pkgtool::PathFromText(path));
  // Problems come back as a list, so one run prints them all instead of stopping at the first.
  const std::vector<std::string> problems = pkgtool::VerifyPackage(package);
  for (const std::string& problem : problems) std::cerr << "pkgtool: damaged: " << problem << "\n";
  if (!problems.empty()) return kDamagedPackage;
  std::cout << path << ": " << package.Settings().Files.size() << " entries, " << package.Info().Blocks.size()
            << " blocks, all sound\n";
  // Printed only for a package without problems; what it says about the signature does not change
  // the exit code.
  std::cout << pkgtool::DescribeSignature(package) << "\n";
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  pkgtool::PrepareConsole();
  pkgtool::RemoveOutputOnInterrupt();
  const std::vector<std::string> args = pkgtool::ProgramArguments(argc, argv);
  try {
    // Handlers are tried from top to bottom, so std::exception, the base of std::bad_alloc, has to
    // stay last. UsageError and CannotBuild are plain structs that it would not catch, so they
    // need handlers of their own.
    return Run(args);
  } catch (const UsageError& error) {
    const char* usage = pkgtool::CommandUsage(error.command);
    std::cerr << "pkgtool: " << error.message << "\n" << (usage != nullptr ? usage : pkgtool::ToolUsage());
    return kUsage;
  } catch (const pkgtool::OutputConflict& error) {
    std::cerr << "pkgtool: " << error.what() << "\n";
    return kUsage;
  } catch (const CannotBuild& error) {
    std::cerr << "pkgtool: cannot build the package: " << error.message << "\n";
    return kCannotBuild;
  } catch (const pkgtool::BuildLimitError& error) {
    std::cerr << "pkgtool: cannot build the package: " << error.what() << "\n";
    return kCannotBuild;
  } catch (const pkgtool::Interrupted&) {
    std::cerr << "pkgtool: interrupted; the output was not written\n";
    return kInterrupted;
  } catch (const std::bad_alloc&) {
    // The codec turns liblzma's memory errors into std::bad_alloc too, so they share this message.
    std::cerr << "pkgtool: out of memory (a build with fewer --threads needs less)\n";
    return kCannotBuild;
  } catch (const pkgtool::ManifestError& error) {
    // Build never reached its own warning loop in this case, so the warnings are printed here,
    // ahead of the errors.
    for (const std::string& warning : error.Warnings) std::cerr << warning << "\n";
    for (const std::string& line : error.Lines) std::cerr << line << "\n";
    if (error.Lines.empty()) std::cerr << "pkgtool: manifest error at " << error.what() << "\n";
    std::cerr << "pkgtool: " << error.Lines.size() << (error.Lines.size() == 1 ? " error" : " errors")
              << " in the manifest; nothing was built\n";
    return kManifestError;
  } catch (const pkgtool::NotAPackage& error) {
    std::cerr << "pkgtool: not a package: " << error.what() << "\n";
    return kDamagedPackage;
  } catch (const format::FormatError& error) {
    std::cerr << "pkgtool: damaged package: " << error.what() << "\n";
    return kDamagedPackage;
  } catch (const pkgtool::IoError& error) {
    std::cerr << "pkgtool: " << error.what() << "\n";
    return kFileError;
  } catch (const std::exception& error) {
    std::cerr << "pkgtool: " << error.what() << "\n";
    return kFileError;
  }
}
