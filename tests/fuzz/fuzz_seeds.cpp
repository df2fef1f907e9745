// Writes the seed inputs of the fuzz targets: real packages, settings blocks and uninstall logs
// made from the test fixtures with the same writers pkgtool and setup use, a signed program, and
// small hand-made texts of each kind a target reads. scripts/fuzz --seed merges them into the
// corpus kept in tests/fuzz/corpus (libFuzzer keeps only what adds coverage).
//
//   fuzz_seeds REPOSITORY OUTPUT     writes OUTPUT/<target>/<name>
//
// Chinese text is written as UTF-8 here and converted to GBK, the encoding every reader expects.
//
// One seed is not made here: the corpus of fuzz_program_resources holds a small program with real
// resources (4.5 KiB), made once with x86_64-w64-mingw32-windres and -gcc -nostdlib from a
// resource script with a MEDIA RCDATA, a manifest, a string table and version information.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "GbkConversion.h"
#include "Manifest.h"
#include "PackageBuilder.h"
#include "PackageTestSupport.h"
#include "PeTestSupport.h"
#include "format/ByteSource.h"
#include "format/PackageReader.h"
#include "format/SettingsBlock.h"
#include "format/UninstallLog.h"
#include "serverconfig/SettingsFile.h"

namespace fs = std::filesystem;
using format::Bytes;

namespace {

class SeedWriter {
 public:
  explicit SeedWriter(fs::path output) : output_(std::move(output)) {}

  void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = output_ / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    ++count_[target];
  }
  void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    Write(target, name, std::string(bytes.begin(), bytes.end()));
  }
  void Report() const {
    for (const auto& [target, count] : count_) std::printf("%-24s %d seeds\n", target.c_str(), count);
  }

 private:
  fs::path output_;
  std::map<std::string, int> count_;
};

std::string Gbk(const std::string& utf8) { return pkgtool::Utf8ToGbk(utf8); }

// A literal with the zero bytes inside it.
template <std::size_t N>
std::string Raw(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's manifest without modules, so its packages stay a few KiB.
pkgtool::BuildManifest FixtureManifest(const fs::path& manifestFile) {
  pkgtool::BuildManifest manifest = pkgtool::LoadManifest(manifestFile);
  manifest.Decompressor = manifest.CodecLibrary = manifest.Player = manifest.Uninstaller = fs::path();
  return manifest;
}

// What a wizard package adds to the settings: the page list, the install-folder search rule and
// the finish actions.
void AddWizardSettings(format::SettingsBlock& settings) {
  const auto add = [&](const std::string& section, const std::string& key, const std::string& value, std::uint8_t kind) {
    settings.Infos.push_back({Gbk(section), Gbk(key), Gbk(value), kind});
  };
  for (const char* page : {"安装协议", "安装文件夹", "安装组件包", "附加任务", "安装结束"}) add(page, "", "", 3);
  add("安装文件夹", "自动定位默认安装路径",
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\示例,InstallDir,1,0,\"没有找到, 请选择\",True,\"a.exe,b.exe\",0", 1);
  add("安装文件夹", "允许用户修改安装路径", "是", 1);
  add("安装结束", "启动应用程序", "运行示例,[安装文件夹]\\notepad.exe", 1);
  add("安装结束", "设置默认主页", "主页,http://www.example.com/", 1);
  add("", "完成后，重启操作系统", "是", 0);
  add("Compile", "语言", "中文简体,English", 2);
  settings.Components.push_back({Gbk("主程序"), "", "D:\\setup\\vcredist.exe", "HKEY_LOCAL_MACHINE\\SOFTWARE\\VC", "Installed",
                                 "", "", 0, 1024});
}

void PackageSeeds(const fs::path& repository, SeedWriter& seeds) {
  const fs::path scratch = fs::temp_directory_path() / ("fuzz-seeds-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (const char* fixture : {"demo/demo.json", "sample/sample.json"}) {
    pkgtool::BuildManifest manifest = FixtureManifest(repository / "tests/fixtures" / fixture);
    const std::string name = fs::path(fixture).stem().string();
    seeds.Write("fuzz_settings_block", name, format::WriteSettingsBlock(manifest.Settings));
    AddWizardSettings(manifest.Settings);
    seeds.Write("fuzz_settings_block", name + "-wizard", format::WriteSettingsBlock(manifest.Settings));
    for (const std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
      pkgtool::BuildOptions options;
      options.Output = scratch / "package.bin";
      options.Method = method;
      options.Threads = 1;
      options.Quiet = true;
      pkgtool::BuildPackage(manifest, options);
      const Bytes package = ReadFile(options.Output);
      const std::string seed = name + "-method" + std::to_string(method);
      seeds.Write("fuzz_package_reader", seed, package);

      // The parts below the compressed information block: trailer, then the block inflated.
      format::MemorySource source{format::ByteView(package)};
      format::PackageInfo parts = *format::ReadPackage(source);
      format::TPACKAGE_TRAILER trailer = parts.Trailer;
      const Bytes inflated = format::BuildInfoBlock(parts, trailer);
      Bytes split = format::WriteTrailer(trailer);
      split.insert(split.end(), inflated.begin(), inflated.end());
      seeds.Write("fuzz_package_parts", seed, split);
    }
  }
  fs::remove_all(scratch);

  // A signed program: a PE stub, the package padded to 8 bytes, a certificate table of two
  // records naming itself in data directory 4.
  format::PackageInfo parts;
  parts.Settings = Bytes{'S', 'E', 'T'};
  Bytes stub = format_test::BuildPeImage({{".text", 0x200, 0x180}});
  Bytes program;
  for (;;) {
    program = format_test::BuildAppendedPackage({{1, format_test::PatternBytes(700)}, {2, Bytes{'x'}}}, 1, parts, stub, 512);
    if (program.size() % 8 == 0) break;
    stub.push_back(0);
  }
  Bytes table = format_test::CertificateRecord(40);
  const Bytes second = format_test::CertificateRecord(13);
  table.insert(table.end(), second.begin(), second.end());
  seeds.Write("fuzz_package_reader", "signed-program", format_test::AttachCertificateTable(program, table));
  seeds.Write("fuzz_program_resources", "pe-image", stub);
}

void UninstallLogSeeds(SeedWriter& seeds) {
  format::UninstallLog log;
  log.Head.ProductName = Gbk("示例记事本");
  log.Head.UninstallKey = "5B0C6E2A-3F1D-4C8B-9E7A-2D4F6A8C0E1B";
  const std::string folder = Gbk("C:\\Program Files\\示例记事本");
  log.Files = {{folder, 1, 0},
               {folder + "\\notepad.exe", 0, 4},
               {folder + Gbk("\\文档"), 1, 0},
               {folder + Gbk("\\文档\\说明.txt"), 0, 0x104},
               {folder + "\\server.dll", 0, 0x10},
               {Gbk("C:\\Users\\Public\\Desktop\\示例记事本.lnk"), 0, 0},
               {folder + Gbk("\\卸载 示例记事本.exe"), 0, 0}};
  log.Regs = {{Gbk("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例软件工作室"), ""},
              {Gbk("我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\示例软件工作室"), "InstallDir"},
              {Gbk("我的电脑\\HKEY_CURRENT_USER\\Software\\示例"), "@"},
              {"HKEY_CLASSES_ROOT", "x"}};
  seeds.Write("fuzz_uninstall_log", "plain", format::WriteUninstallLog(log));
  log.LangTexts = Gbk("068=确定要移除“%s”吗？,069=\"“%s”已移除, 完成\",070=,071=%s 卸载");
  log.Extra = Bytes{1, 2, 3, 4};
  seeds.Write("fuzz_uninstall_log", "with-texts", format::WriteUninstallLog(log));
}

void TextSeeds(const fs::path& repository, SeedWriter& seeds) {
  seeds.Write("fuzz_language_pack", "two-languages",
              Gbk("[Language]\r\n中文简体=Chinese\r\nEnglish=English\r\n\r\n[Chinese]\r\n001=欢迎安装 %s\r\n067=\r\n"
                  "062=确定要退出吗？\r\n[English]\r\n001=Welcome to %S\r\n; comment\r\n002 = spaced = value \r\n"));
  seeds.Write("fuzz_language_pack", "lf-only", std::string("[Language]\nEnglish=E\n[E]\n001=a\n[E]\n002=b\n"));

  const Bytes licence = ReadFile(repository / "tests/fixtures/demo/licence.txt");
  seeds.Write("fuzz_document_text", "licence", licence);
  seeds.Write("fuzz_document_text", "utf8-bom", "\xEF\xBB\xBF" + std::string("UTF-8 \xE4\xB8\xAD\r\n"));
  seeds.Write("fuzz_document_text", "utf16-bom", Raw("\xFF\xFEh\0i\0\r\0\n\0\x2D\x4E"));
  seeds.Write("fuzz_document_text", "html",
              "<html><head><meta charset=\"utf-8\"><style>p{}</style><script>x<y</script></head><body>"
              "<p>a&amp;b&#20013;&#x4E2D;&nbsp;&unknown;</p><br/><!-- c --><li>item</li></body></html>");

  const std::vector<std::string> names{"notepad.exe", "docs\\readme.txt", "..\\up.txt", "\x95\x5C\xCE\xC4.txt",
                                      "C:\\a:b\\con.txt", "dir/..\\.\\x "};
  for (std::size_t i = 0; i < names.size(); ++i) seeds.Write("fuzz_file_names", "name" + std::to_string(i), names[i]);

  seeds.Write("fuzz_registry_script", "ansi",
              Gbk("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\示例]\r\n\"名称\"=\"值\\\"引号\\\\\"\r\n@=\"默认\"\r\n"
                  "\"Count\"=dword:00000010\r\n\"Bin\"=hex:01,02,ff\r\n[-HKEY_CURRENT_USER\\Software\\旧]\r\n"));
  seeds.Write("fuzz_registry_script", "ansi-string-lists",
              Gbk("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\x]\n\"Path\"=hex(2):25,53,59,53,54,45,4d,52,4f,4f,54,25,\\\n"
                  "  5c,d6,d0,00\n\"List\"=HEX(7):61,00,d6,d0,00,00\n@=hex(2):\n\"Bad\"=hex(7):zz,00\n"));
  seeds.Write("fuzz_registry_script", "unicode",
              Raw("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0 \0R\0e\0g\0\r\0\n\0"));

  using serverconfig::ServerSettings;
  seeds.Write("fuzz_server_settings", "defaults", serverconfig::FormatSettingsFile(serverconfig::DefaultSettings()));
  seeds.Write("fuzz_server_settings", "quotes-and-blanks",
              serverconfig::FormatSettingsFile(ServerSettings{" 10.0.0.5,1433 ", Gbk("数据库"), "sa;x", "p\"w'd"}));
  seeds.Write("fuzz_server_settings", "short-lines", std::string("AB\nCD\rEF\r\nG"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds REPOSITORY OUTPUT\n");
    return 2;
  }
  try {
    SeedWriter seeds{fs::path(argv[2])};
    PackageSeeds(argv[1], seeds);
    UninstallLogSeeds(seeds);
    TextSeeds(argv[1], seeds);
    seeds.Report();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
