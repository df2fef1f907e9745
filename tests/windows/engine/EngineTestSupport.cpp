#include "EngineTestSupport.h"

#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace engine_test {

PackedFile SupportFile(std::uint32_t fileNo, format::file_type::FileType type, const std::string& buildPath, const std::string& text) {
  PackedFile file;
  file.Entry.FileNo = fileNo;
  file.Entry.FileName = buildPath;
  file.Entry.FileType = type;
  file.Entry.FileSize = static_cast<std::int64_t>(text.size());
  file.Entry.FileDate = 45000.5;
  file.Data.assign(text.begin(), text.end());
  return file;
}

std::string ReadFileText(const std::string& path) {
  std::string content;
  return ReadSmallFile(path, content) ? content : std::string();
}

void WriteFileText(const std::string& path, const std::string& text) {
  OutputFile file(path);
  file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void EngineTest::SetUp() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  folder = GetTempDir() + "engine-" + info->name() + "-" + NewGuidName() + "\\";
  ASSERT_TRUE(ForceDirectories(folder));
  SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT type) {
    boxes.push_back({text, caption, type});
    return boxAnswer;
  });
  MsgCaption.clear();
  DiscPath.clear();
}

void EngineTest::TearDown() {
  SetEngine(nullptr);
  engine.reset();
  TempFiles.DeleteAll();
  SetMessageBoxHook(nullptr);
}

std::string TestUninstallKey() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return std::string("0A1B2C3D-0000-1111-2222-333344445555.") + (test != nullptr ? test->name() : "");
}

format::PackageInfo EngineTest::Parts(const std::vector<Setting>& settings, const std::vector<PackedFile>& files) const {
  format::SettingsBlock block;
  block.Head.UninstallKey = TestUninstallKey();
  for (const Setting& s : settings) block.Infos.push_back({s.Section, s.Key, s.Value, s.Kind});
  for (const PackedFile& f : files) block.Files.push_back(f.Entry);
  block.Regs = registryRecords;
  block.Shortcuts = shortcutRecords;
  format::PackageInfo parts;
  parts.Settings = format::WriteSettingsBlock(block);
  parts.Decompressor = {'M', 'Z', 'd'};
  parts.CodecLibrary = {'M', 'Z', 'c'};
  parts.Player = {'M', 'Z', 'p'};
  parts.Uninstaller = {'M', 'Z', 'u', 'n', 's'};
  return parts;
}

void EngineTest::WriteAppendedPackage(const std::vector<Setting>& settings, const std::vector<PackedFile>& files,
                                      std::uint8_t method) {
  std::vector<format_test::TestFile> data;
  for (const PackedFile& f : files) {
    if (f.Entry.FileType != format::file_type::kFolder) data.push_back({f.Entry.FileNo, f.Data});
  }
  format::Bytes stub = {'M', 'Z', 's', 't', 'u', 'b'};
  format::Bytes package = format_test::BuildAppendedPackage(data, method, Parts(settings, files), stub);
  OutputFile out(folder + "setup.exe");
  out.Write(format::ByteView(package));
  out.Close();
  UseProgram(folder + "setup.exe");
}

void EngineTest::UseProgram(const std::string& path) {
  ExePath = path;
  ExeDir = ExtractFilePath(path);
}

TInstallWizard& EngineTest::NewEngine() {
  SetEngine(nullptr);
  engine = std::make_unique<TInstallWizard>();
  SetEngine(engine.get());
  return *engine;
}

}  // namespace engine_test
