// pkgtool build, extract, verify and dump on real files: appended and disc form, all methods,
// damaged packages, and no partial output after a failed build.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Dump.h"
#include "HostFiles.h"
#include "Inspect.h"
#include "Manifest.h"
#include "PackageBuilder.h"
#include "PackageTestSupport.h"
#include "PkgtoolTestSupport.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PackageLayout.h"
#include "format/SettingsBlock.h"

using nlohmann::json;
using pkgtool_test::ReadFile;
using pkgtool_test::ScratchFolder;
using pkgtool_test::WriteFile;

namespace {

const json kNoModules = {{"Decompressor", ""}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}};

// Source files: one over a piece long (two chunks) unless `small`, one Chinese-named, one
// empty, and a folder entry between them.
json WriteSampleFiles(const ScratchFolder& folder, bool small) {
  std::filesystem::create_directories(folder / "src");
  WriteFile(folder / "src/big.bin", format_test::PatternBytes(small ? 300000 : 5242880 + 777, 7));
  pkgtool_test::WriteText(folder / "src/说明.txt", "\xCB\xB5\xC3\xF7 readme");
  WriteFile(folder / "src/empty.dat", {});
  return json{
      {"UninstallKey", "6F1D2C3B-8A4E-4F5A-9B6C-7D8E9F0A1B2C"},
      {"Settings", {{{"Section", ""}, {"Key", "产品名称"}, {"Value", "测试软件"}, {"Kind", 0}},
                    {{"Section", "安装文件夹"}, {"Key", "默认安装路径"}, {"Value", "%PROGRAMFILES%\\%产品名称%"}, {"Kind", 1}}}},
      {"Files",
       {{{"FileName", "D:\\项目\\big.bin"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/big.bin"}},
        {{"FileName", ""}, {"DestDir", "操作系统\\默认安装文件夹\\数据"}, {"FileType", 1}},
        {{"FileName", "D:\\项目\\说明.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/说明.txt"}},
        {{"FileName", "D:\\项目\\empty.dat"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/empty.dat"}}}},
      {"Modules", kNoModules},
  };
}

pkgtool::BuildManifest Load(const ScratchFolder& folder, const json& manifest) {
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  return pkgtool::LoadManifest(folder / "m.json");
}

std::vector<std::string> Verify(const std::filesystem::path& package) {
  pkgtool::OpenedPackage opened(package);
  return pkgtool::VerifyPackage(opened);
}

}  // namespace

// Each form and method decodes to exactly the bytes of the manifest's sources.
TEST(PkgtoolBuild, EveryFormAndMethodExtractsTheSources) {
  const struct {
    bool disc;
    std::uint8_t method;
  } cases[] = {{false, 0}, {false, 1}, {false, 2}, {true, 0}, {true, 1}, {true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.disc ? "disc" : "appended") + " method " + std::to_string(c.method));
    ScratchFolder folder;
    const pkgtool::BuildManifest manifest = Load(folder, WriteSampleFiles(folder, c.method == 2));
    pkgtool::BuildOptions options;
    options.Method = c.method;
    options.Disc = c.disc;
    options.VolumeSize = 4u << 20;  // the stored big file will not fit one volume
    options.Output = folder / (c.disc ? "disc" : "package.bin");
    if (c.method == 0 && c.disc) options.VolumeSize = 6u << 20;
    pkgtool::BuildPackage(manifest, options);

    const std::filesystem::path package = c.disc ? folder / "disc/_Setup.dat" : folder / "package.bin";
    EXPECT_TRUE(Verify(package).empty());
    pkgtool::OpenedPackage opened(package);
    pkgtool::ExtractPackage(opened, folder / "out");
    EXPECT_EQ(ReadFile(folder / "out/1_big.bin"), ReadFile(folder / "src/big.bin"));
    EXPECT_EQ(ReadFile(folder / "out/3_说明.txt"), ReadFile(folder / "src/说明.txt"));
    EXPECT_TRUE(ReadFile(folder / "out/4_empty.dat").empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 3);  // no folder file
    EXPECT_EQ(opened.Settings().Files[1].FileSize, -1);
    EXPECT_TRUE(format::BlocksOfFile(opened.Info().Blocks, 2).empty());
  }
}

TEST(PkgtoolBuild, AppendedPackageBytesSitWhereTheLayoutSays) {
  ScratchFolder folder;
  json manifest = WriteSampleFiles(folder, true);
  manifest["LeadIn"] = "000102030405060708090A0B0C0D0E0F";
  manifest["Trailer"] = {{"Reserved", 7}, {"Padding", {1, 2, 3}}};
  const format::Bytes stub = format_test::PatternBytes(3000, 3);
  WriteFile(folder / "setup.exe", stub);
  pkgtool::BuildOptions options;
  options.Output = folder / "out.exe";
  options.Stub = folder / "setup.exe";
  options.Method = 0;
  pkgtool::BuildPackage(Load(folder, manifest), options);

  const format::Bytes out = ReadFile(folder / "out.exe");
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), out.begin()));
  EXPECT_EQ(out[3000], 0x00);
  EXPECT_EQ(out[3015], 0x0F);
  // Method 0: the first chunk is the 4-byte length and the file's first bytes, right after the lead-in.
  const format::Bytes big = ReadFile(folder / "src/big.bin");
  EXPECT_EQ(format_test::U32At(out, 3016), 300000u);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), out.begin() + 3020));
  const std::size_t trailer = out.size() - 96;
  EXPECT_EQ(format_test::U32At(out, trailer), 6u);
  EXPECT_EQ(format_test::U32At(out, trailer + 4), 7u);
  EXPECT_EQ(out[trailer + 8], 0);
  EXPECT_EQ(out[trailer + 9], 1);
  EXPECT_EQ(out[trailer + 11], 3);
  EXPECT_EQ(format_test::U32At(out, trailer + 12), 3u);  // blocks: big, 说明, empty; the folder has none
  EXPECT_EQ(format_test::U32At(out, trailer + 76) + format_test::U32At(out, trailer + 80), trailer);
}

// A failed build leaves nothing behind and an earlier output untouched.
TEST(PkgtoolBuild, FailedBuildLeavesNoPartialOutput) {
  ScratchFolder folder;
  const pkgtool::BuildManifest manifest = Load(folder, WriteSampleFiles(folder, true));
  pkgtool_test::WriteText(folder / "old.bin", "earlier package");

  pkgtool::BuildOptions disc;
  disc.Output = folder / "disc";
  disc.Disc = true;
  disc.VolumeSize = 1000;  // smaller than the first chunk
  disc.Method = 0;
  EXPECT_THROW(pkgtool::BuildPackage(manifest, disc), format::FormatError);
  EXPECT_FALSE(std::filesystem::exists(folder / "disc"));

  pkgtool::BuildOptions appended;
  appended.Output = folder / "old.bin";
  appended.Stub = folder / "missing-stub.exe";
  EXPECT_THROW(pkgtool::BuildPackage(manifest, appended), pkgtool::IoError);
  const std::string earlier = "earlier package";
  EXPECT_EQ(pkgtool_test::ReadFile(folder / "old.bin"), format::Bytes(earlier.begin(), earlier.end()));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST(PkgtoolBuild, DefaultModulesNeedAStubAndTheirBuilds) {
  ScratchFolder folder;
  json manifest = WriteSampleFiles(folder, true);
  manifest.erase("Modules");
  const pkgtool::BuildManifest loaded = Load(folder, manifest);
  pkgtool::BuildOptions options;
  options.Output = folder / "p.bin";
  try {
    pkgtool::BuildPackage(loaded, options);
    FAIL();
  } catch (const pkgtool::IoError& error) {
    EXPECT_NE(std::string(error.what()).find("pass --stub"), std::string::npos) << error.what();
  }
  // A minimal x64 PE header: "MZ", e_lfanew = 64, "PE\0\0", Machine 0x8664.
  format::Bytes stub(80, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[0x3C] = 64;
  stub[64] = 'P';
  stub[65] = 'E';
  stub[68] = 0x64;
  stub[69] = 0x86;
  WriteFile(folder / "setup.exe", stub);
  options.Stub = folder / "setup.exe";
  options.ModulesDir = folder / "modules";
  try {
    pkgtool::BuildPackage(loaded, options);
    FAIL();
  } catch (const pkgtool::IoError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("x64 modules are missing"), std::string::npos) << message;
    EXPECT_NE(message.find("decompressor/unmxzip.dll"), std::string::npos) << message;
    EXPECT_NE(message.find("uninstaller program"), std::string::npos) << message;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "p.bin"));
}

// What dump prints builds the same package again, bytes that are not GBK included.
TEST(PkgtoolBuild, DumpBuildsAgainUnchanged) {
  ScratchFolder folder;
  json manifest = WriteSampleFiles(folder, true);
  manifest["Settings"].push_back({{"Section", "x"}, {"Key", "raw \\x{81}\\x{FF}"}, {"Value", "C:\\x{5C}x{41}"}, {"Kind", 1}});
  manifest["Files"][0]["FileDate"] = 45000.123456789;
  manifest["Files"][2]["FileDate"] = "2024-03-01T09:30:00";
  manifest["Files"][3]["FileDate"] = 45000;
  pkgtool::BuildOptions options;
  options.Output = folder / "first.bin";
  pkgtool::BuildPackage(Load(folder, manifest), options);

  json dump = pkgtool::DumpPackage(pkgtool::OpenedPackage(folder / "first.bin"));
  EXPECT_EQ(dump["Settings"][2]["Key"], "raw \\x{81}\\x{FF}");
  EXPECT_EQ(dump["Files"][2]["FileDate"], "2024-03-01T09:30:00");
  EXPECT_EQ(dump["Files"][1]["FileDate"], -1.0);
  for (std::size_t i : {0, 2, 3}) dump["Files"][i]["Source"] = manifest["Files"][i]["Source"];
  dump["Modules"] = kNoModules;
  options.Output = folder / "second.bin";
  pkgtool::BuildPackage(Load(folder, dump), options);
  EXPECT_EQ(ReadFile(folder / "first.bin"), ReadFile(folder / "second.bin"));
}

TEST(PkgtoolVerify, DamagedPackagesAreReported) {
  ScratchFolder folder;
  const pkgtool::BuildManifest manifest = Load(folder, WriteSampleFiles(folder, true));
  pkgtool::BuildOptions options;
  options.Output = folder / "good.bin";
  pkgtool::BuildPackage(manifest, options);
  const format::Bytes good = ReadFile(folder / "good.bin");

  // Truncated anywhere: an error when opening or a problem when verifying, never a crash.
  for (std::size_t size : {std::size_t{0}, std::size_t{50}, std::size_t{96}, good.size() / 2, good.size() - 97,
                           good.size() - 1}) {
    WriteFile(folder / "cut.bin", format::Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
    bool rejected = false;
    try {
      rejected = !Verify(folder / "cut.bin").empty();
    } catch (const format::FormatError&) {
      rejected = true;
    } catch (const pkgtool::NotAPackage&) {  // cut before its trailer, it holds none
      rejected = true;
    }
    EXPECT_TRUE(rejected) << "cut at " << size;
  }

  // A chunk whose length prefix claims more than its block holds.
  format::Bytes damaged = good;
  format::StoreU32(damaged.data() + 16, format_test::U32At(good, 16) + 1);
  WriteFile(folder / "bad.bin", damaged);
  const std::vector<std::string> problems = Verify(folder / "bad.bin");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("file 1, volume 1: chunk at offset 16: payload length"), std::string::npos) << problems[0];

  // A payload byte changed: zlib's checksum catches it.
  damaged = good;
  damaged[30] ^= 0xFF;
  WriteFile(folder / "bad.bin", damaged);
  EXPECT_FALSE(Verify(folder / "bad.bin").empty());
}

// A package an earlier pkgtool built with a name the installer refuses to load passed verify; it
// fails verify now, with the installer's own reason, naming the record.
TEST(PkgtoolVerify, RecordsTheInstallerRefusesByNameAreReported) {
  for (const char* name : {"CON", "nul.txt", "COM1.log", "CONIN$", "a.txt.", "a.txt ", "a<b", ".."}) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    pkgtool::BuildManifest manifest = Load(folder, WriteSampleFiles(folder, true));
    manifest.Settings.Files[2].FileName = std::string("D:\\build\\") + name;
    pkgtool::BuildOptions options;
    options.Output = folder / "refused.bin";
    pkgtool::BuildPackage(manifest, options);
    const std::vector<std::string> problems = Verify(folder / "refused.bin");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("file 3 (D:\\build\\" + std::string(name) + "): the installer refuses this record: "
                               "文件名“" + name + "”不能使用："),
              std::string::npos)
        << problems[0];
  }
}

TEST(PkgtoolVerify, MissingVolumeIsReported) {
  ScratchFolder folder;
  const pkgtool::BuildManifest manifest = Load(folder, WriteSampleFiles(folder, true));
  pkgtool::BuildOptions options;
  options.Output = folder / "disc";
  options.Disc = true;
  options.VolumeSize = 300004 + 5;  // the big file's chunk fills volume 1, the next goes to volume 2
  options.Method = 0;
  pkgtool::BuildPackage(manifest, options);
  ASSERT_TRUE(std::filesystem::exists(folder / "disc/Data_0002.dat"));
  std::filesystem::remove(folder / "disc/Data_0002.dat");
  const std::vector<std::string> problems = Verify(folder / "disc/_Setup.dat");
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find("data volume 2: cannot open"), std::string::npos) << problems[0];
}

// The installer makes an empty file whether or not the package gives it a 0-byte block; a file
// with data but no block is damaged, and the files before it are still extracted.
TEST(PkgtoolVerify, EmptyFileWithoutBlockIsSound) {
  ScratchFolder folder;
  format::SettingsBlock settings;
  auto file = [](std::uint32_t no, const char* name, std::int64_t size) {
    format::TCOMPILE_FILE_DATA entry;
    entry.FileNo = no;
    entry.FileName = std::string("D:\\app\\") + name;
    entry.DestDir = "x";
    entry.FileSize = size;
    return entry;
  };
  settings.Files = {file(1, "empty.txt", 0), file(2, "b.txt", 5)};
  format::PackageInfo parts;
  parts.Settings = format::WriteSettingsBlock(settings);
  WriteFile(folder / "sound.bin", format_test::BuildAppendedPackage({{2, {'h', 'e', 'l', 'l', 'o'}}}, 1, parts));
  EXPECT_TRUE(Verify(folder / "sound.bin").empty());
  {
    pkgtool::OpenedPackage opened(folder / "sound.bin");
    pkgtool::ExtractPackage(opened, folder / "out");
  }
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "out/1_empty.txt"));
  EXPECT_EQ(std::filesystem::file_size(folder / "out/1_empty.txt"), 0u);
  EXPECT_EQ(ReadFile(folder / "out/2_b.txt").size(), 5u);

  settings.Files.push_back(file(3, "lost.txt", 4));
  parts.Settings = format::WriteSettingsBlock(settings);
  WriteFile(folder / "lost.bin", format_test::BuildAppendedPackage({{2, {'h', 'e', 'l', 'l', 'o'}}}, 1, parts));
  const std::vector<std::string> problems = Verify(folder / "lost.bin");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("file 3: no block holds its data"), std::string::npos) << problems[0];
  pkgtool::OpenedPackage opened(folder / "lost.bin");
  EXPECT_THROW(pkgtool::ExtractPackage(opened, folder / "out2"), format::FormatError);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "out2/2_b.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out2/3_lost.txt"));
}

// Method 2: the pieces of a file continue each other in runs of 16 (32 MiB); a support file's
// pieces, which the loader unpacks one chunk at a time, never do.
TEST(PkgtoolBuild, Method2ContinuesPiecesOfOrdinaryFilesOnly) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "src");
  const std::size_t piece = format::kModulePieceSize;
  // Numbered lines: compressible, and quick to compress.
  auto lines = [](std::size_t size) {
    std::string text;
    for (std::size_t n = 0; text.size() < size; ++n) text += "line " + std::to_string(n) + "\n";
    text.resize(size);
    return format::Bytes(text.begin(), text.end());
  };
  WriteFile(folder / "src/long.txt", lines(17 * piece + 5));
  WriteFile(folder / "src/support.txt", lines(2 * piece + 5));
  const json manifest = {
      {"UninstallKey", "6F1D2C3B-8A4E-4F5A-9B6C-7D8E9F0A1B2C"},
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files",
       {{{"FileName", "D:\\a\\long.txt"}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", "src/long.txt"}},
        {{"FileName", "D:\\a\\support.txt"}, {"DestDir", ""}, {"FileType", 2}, {"Source", "src/support.txt"}}}},
      {"Modules", kNoModules},
  };
  pkgtool::BuildOptions options;
  options.Method = 2;
  options.Output = folder / "package.bin";
  pkgtool::BuildPackage(Load(folder, manifest), options);

  pkgtool::OpenedPackage opened(folder / "package.bin");
  const format::Bytes package = ReadFile(folder / "package.bin");
  // The first byte of each chunk's payload, file by file.
  auto kinds = [&](std::uint32_t fileNo) {
    std::string found;
    for (const format::TPACKAGE_BLOCK& block : format::BlocksOfFile(opened.Info().Blocks, fileNo)) {
      for (std::size_t at = block.Offset; at < block.Offset + block.Length; at += 4 + format_test::U32At(package, at)) {
        found += static_cast<char>('0' + package[at + 4]);
      }
    }
    return found;
  };
  // 2: fresh, 3: continued, 1: stored (the last 5 bytes do not compress); the 17th piece starts
  // a new run.
  EXPECT_EQ(kinds(opened.Settings().Files[0].FileNo), "2333333333333333" "21");
  EXPECT_EQ(kinds(opened.Settings().Files[1].FileNo), "221");
  EXPECT_TRUE(Verify(folder / "package.bin").empty());
  pkgtool::ExtractPackage(opened, folder / "out");
  EXPECT_EQ(ReadFile(folder / "out/1_long.txt"), ReadFile(folder / "src/long.txt"));
  EXPECT_EQ(ReadFile(folder / "out/2_support.txt"), ReadFile(folder / "src/support.txt"));
}
