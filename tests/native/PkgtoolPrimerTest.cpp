// The primer of method-2 packages: which modules carry one, what pkgtool chooses for it, and the
// small files compressed against it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "Inspect.h"
#include "Manifest.h"
#include "ModulePrimer.h"
#include "PackageBuilder.h"
#include "PackageTestSupport.h"
#include "PeTestSupport.h"
#include "PkgtoolTestSupport.h"
#include "format/PackageLayout.h"

using nlohmann::json;
using pkgtool_test::ReadFile;
using pkgtool_test::ScratchFolder;
using pkgtool_test::WriteFile;

namespace {

using format::Bytes;

// A module image as our linker lays one out, without resources.
Bytes PlainModule() { return format_test::BuildPeImage({{".text", 0x400, 0x400}, {".reloc", 0x200, 0x30}}); }

}  // namespace

TEST(ModulePrimer, EmptyResourceMarksAModuleThatReadsPrimers) {
  const Bytes plain = PlainModule();
  const Bytes placeholder = pkgtool::WithPrimer(plain, {});
  const Bytes primer = format_test::WordBytes(5000, 1);
  const Bytes primed = pkgtool::WithPrimer(placeholder, primer);
  const struct {
    const char* what;
    Bytes image;
    bool reads;
    Bytes carried;
  } cases[] = {
      {"not a PE image", Bytes{'M', 'Z', 1, 2, 3}, false, {}},
      {"module without the resource", plain, false, {}},
      {"module as built, resource empty", placeholder, true, {}},
      {"module with a primer", primed, true, primer},
      {"primer replaced", pkgtool::WithPrimer(primed, Bytes{'a', 'b'}), true, Bytes{'a', 'b'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pkgtool::ReadsPrimers(c.image), c.reads);
    EXPECT_EQ(pkgtool::PrimerOf(c.image), c.carried);
  }
}

// Forty small text files with a noise file and a support file among them, and a large file: the
// small ordinary files are primed, from slices of the compressible ones.
TEST(PkgtoolBuild, Method2PrimesSmallFilesWhenTheModuleReadsPrimers) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "src");
  json files = json::array();
  std::vector<Bytes> texts;
  for (int n = 0; n < 40; ++n) {
    texts.push_back(format_test::WordBytes(8000, 100 + n));
    const std::string name = "t" + std::to_string(n) + ".txt";
    WriteFile(folder / "src" / name, texts.back());
    files.push_back({{"FileName", "D:\\a\\" + name}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/" + name}});
  }
  const Bytes noise = format_test::NoiseBytes(8000);
  WriteFile(folder / "src/noise.bin", noise);
  files.insert(files.begin() + 5, json::object({{"FileName", "D:\\a\\noise.bin"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/noise.bin"}}));
  WriteFile(folder / "src/support.txt", format_test::WordBytes(8000, 99));
  files.push_back({{"FileName", "D:\\a\\support.txt"}, {"DestDir", ""}, {"FileType", 2}, {"Source", "src/support.txt"}});
  WriteFile(folder / "src/large.txt", format_test::WordBytes(format::kModulePieceSize + 100000, 98));
  files.push_back({{"FileName", "D:\\a\\large.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/large.txt"}});
  WriteFile(folder / "placeholder.dll", pkgtool::WithPrimer(PlainModule(), {}));
  WriteFile(folder / "plain.dll", PlainModule());

  auto build = [&](const char* module, const char* output) {
    const json manifest = {
        {"UninstallKey", "6F1D2C3B-8A4E-4F5A-9B6C-7D8E9F0A1B2C"},
        {"Settings", pkgtool_test::InstallFolderSettings()},
        {"Files", files},
        {"Modules", {{"Decompressor", (folder / module).string()}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}}},
    };
    pkgtool_test::WriteText(folder / "m.json", manifest.dump());
    pkgtool::BuildOptions options;
    options.Method = 2;
    options.Output = folder / output;
    pkgtool::BuildPackage(pkgtool::LoadManifest(folder / "m.json"), options);
    return std::make_unique<pkgtool::OpenedPackage>(folder / output);
  };
  // The first byte of each file's first payload, file by file: 4 primed, 2 fresh, 1 stored.
  auto kinds = [&](pkgtool::OpenedPackage& opened, const char* output) {
    const Bytes package = ReadFile(folder / output);
    std::string found;
    for (const format::TCOMPILE_FILE_DATA& file : opened.Settings().Files) {
      const auto blocks = format::BlocksOfFile(opened.Info().Blocks, file.FileNo);
      found += static_cast<char>('0' + package[blocks.at(0).Offset + 4]);
    }
    return found;
  };

  auto primed = build("placeholder.dll", "primed.bin");
  EXPECT_EQ(kinds(*primed, "primed.bin"), std::string(5, '4') + "1" + std::string(35, '4') + "22");
  EXPECT_TRUE(pkgtool::VerifyPackage(*primed).empty());
  pkgtool::ExtractPackage(*primed, folder / "out");
  EXPECT_EQ(ReadFile(folder / "out/1_t0.txt"), texts[0]);
  EXPECT_EQ(ReadFile(folder / "out/6_noise.bin"), noise);
  EXPECT_EQ(ReadFile(folder / "out/41_t39.txt"), texts[39]);

  // A sixteenth of the 41 primed files' 328,000 bytes, in 512-byte slices of the text files'
  // beginnings; none of the noise file, the support file or the large file.
  const Bytes primer = pkgtool::PrimerOf(primed->Info().Decompressor);
  ASSERT_EQ(primer.size(), 40u * 512);
  for (std::size_t at = 0; at < primer.size(); at += 512) {
    SCOPED_TRACE(at);
    const bool fromText = std::any_of(texts.begin(), texts.end(), [&](const Bytes& text) {
      return std::equal(primer.begin() + at, primer.begin() + at + 512, text.begin());
    });
    EXPECT_TRUE(fromText);
  }

  // A module that does not read primers goes in as it is, and no piece is primed.
  auto unprimed = build("plain.dll", "unprimed.bin");
  EXPECT_EQ(kinds(*unprimed, "unprimed.bin"), std::string(5, '2') + "1" + std::string(35, '2') + "22");
  EXPECT_EQ(unprimed->Info().Decompressor, PlainModule());
  EXPECT_TRUE(pkgtool::VerifyPackage(*unprimed).empty());
  EXPECT_LT(std::filesystem::file_size(folder / "primed.bin"), std::filesystem::file_size(folder / "unprimed.bin"));
}

// Too little to prime: no primer, and the module stays as it is.
TEST(ModulePrimer, FewOrLargeFilesGetNone) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "src");
  const struct {
    const char* what;
    int files;
    std::size_t size;
  } cases[] = {
      {"fifteen files", 15, 30000},             // 450,000 bytes, but fewer than 16 files
      {"small files, too few bytes", 40, 6000},  // 240,000 bytes
      {"files over a piece", 20, format::kModulePieceSize + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json files = json::array();
    for (int n = 0; n < c.files; ++n) {
      const std::string name = "f" + std::to_string(n) + ".txt";
      WriteFile(folder / "src" / name, format_test::WordBytes(c.size, n));
      files.push_back({{"FileName", "D:\\a\\" + name}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/" + name}});
    }
    const json manifest = {{"UninstallKey", "6F1D2C3B-8A4E-4F5A-9B6C-7D8E9F0A1B2C"},
                           {"Settings", pkgtool_test::InstallFolderSettings()},
                           {"Files", files},
                           {"Modules", json::object()}};
    pkgtool_test::WriteText(folder / "m.json", manifest.dump());
    EXPECT_TRUE(pkgtool::ChoosePrimer(pkgtool::LoadManifest(folder / "m.json")).empty());
  }
}
