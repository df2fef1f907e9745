// Loading packages from the three run modes, against Wine's real files and registry.
#include "EngineTestSupport.h"

#include <sddl.h>

#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "engine/WorkFolder.h"
#include "format/ChunkStream.h"
#include "format/FormatError.h"
#include "format/PackageLayout.h"
#include "format/PackageReader.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace engine_test {
namespace {

bool IsGuidModulePath(const std::string& path) {
  std::string name = ExtractFileName(path);
  if (ExtractFilePath(path) != GetWorkDir() || name.size() != 40 || name.substr(36) != ".dll") return false;
  for (std::size_t i = 0; i < 36; ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    char c = name[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

using PackageLoading = EngineTest;

TEST_F(PackageLoading, AppendedPackageWritesModulesKeepsUninstallerAndParsesSettings) {
  WriteAppendedPackage({{"", "产品名称", "测试产品"}}, {});
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});

  EXPECT_EQ(wizard.FTrailer.Marker, 6u);
  EXPECT_EQ(wizard.FInfo->GetProductName(), "测试产品");
  EXPECT_EQ(wizard.FInfo->FHead.UninstallKey, TestUninstallKey());
  for (const std::string* module : {&wizard.FDecompressorFile, &wizard.FPlayerFile, &wizard.FCodecFile}) {
    EXPECT_TRUE(IsGuidModulePath(*module)) << *module;
  }
  EXPECT_EQ(ReadFileText(wizard.FDecompressorFile), "MZd");
  EXPECT_EQ(ReadFileText(wizard.FCodecFile), "MZc");
  EXPECT_EQ(ReadFileText(wizard.FPlayerFile), "MZp");
  EXPECT_EQ(wizard.FUninstallerImage, (format::Bytes{'M', 'Z', 'u', 'n', 's'}));
  EXPECT_EQ(TempFiles.Items(),
            (std::vector<std::string>{wizard.FDecompressorFile, wizard.FPlayerFile, wizard.FCodecFile}));

  // The work folder lies in the temporary folder and cannot be renamed while the program runs.
  // (Its access list cannot be checked here: Wine reports one made from the unix permissions.)
  std::string work = GetWorkDir().substr(0, GetWorkDir().size() - 1);
  EXPECT_EQ(ExtractFilePath(work), GetTempDir());
  EXPECT_FALSE(MoveFileW(wintext::ToWide(work).c_str(), wintext::ToWide(work + "-moved").c_str()));
  EXPECT_TRUE(DirectoryExists(work));

  // Each load gives new names.
  std::string first = wizard.FDecompressorFile;
  TInstallWizard& again = NewEngine();
  again.LoadPackage({}, {}, {});
  EXPECT_NE(again.FDecompressorFile, first);
}

TEST(WorkFolder, AccessListLetsOnlySystemAdministratorsAndANonElevatedUserWrite) {
  EXPECT_EQ(ProtectedFolderAcl(L""), L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  EXPECT_EQ(ProtectedFolderAcl(L"S-1-5-21-1-2-3-1000"),
            L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;S-1-5-21-1-2-3-1000)");
  // The text is one Windows accepts.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(ProtectedFolderAcl(L"S-1-5-21-1-2-3-1000").c_str(),
                                                                   SDDL_REVISION_1, &descriptor, nullptr));
  LocalFree(descriptor);
}

TEST_F(PackageLoading, SupportFilesAreUnpackedAndSettingsFollowThem) {
  PackedFile picture = SupportFile(1, format::file_type::kSupport, "C:\\img\\bak.jpg", "jpeg bytes");
  PackedFile slide = SupportFile(2, format::file_type::kSupportInFolder, "C:\\pics\\slides\\a.jpg", "slide");
  PackedFile pack = SupportFile(3, format::file_type::kLanguagePack, "D:\\lang\\Language.ini", "[Language]\r\n中文简体=cn\r\n[cn]\r\n001=你好 %s\r\n");
  PackedFile installed = SupportFile(4, format::file_type::kFile, "C:\\src\\app.exe", "not unpacked");
  WriteAppendedPackage({{"", "产品名称", "产品"},
                        {"", "背景图片", "c:\\IMG\\BAK.JPG"},
                        {page_names::kWelcome, "图片", "C:\\pics\\slides\\a.jpg", format::info_kind::kPage},
                        {"", "其它", "C:\\img\\bak.jpg and more"}},
                       {picture, slide, pack, installed});
  TInstallWizard& wizard = NewEngine();
  std::vector<std::int64_t> done;
  wizard.SetOnLoadProgress([&](const std::string&, std::int64_t d, std::int64_t total) {
    done.push_back(d);
    EXPECT_EQ(total, 10 + 5 + static_cast<std::int64_t>(pack.Data.size()));
  });
  wizard.LoadPackage({}, {}, {});

  const std::vector<TCOMPILE_FILE_DATA>& files = wizard.FInfo->FFileList;
  std::string unpacked = ExtractFilePath(files[0].FileName);
  EXPECT_EQ(ExtractFileName(files[0].FileName), "bak.jpg");
  EXPECT_EQ(files[1].FileName, unpacked + "slides\\a.jpg");
  EXPECT_EQ(files[2].FileName, unpacked + "Language.ini");
  EXPECT_EQ(files[3].FileName, "C:\\src\\app.exe");
  EXPECT_EQ(files[0].DestDir, "C:\\img\\bak.jpg");
  EXPECT_EQ(ReadFileText(files[0].FileName), "jpeg bytes");
  EXPECT_EQ(ReadFileText(files[1].FileName), "slide");

  EXPECT_EQ(wizard.FInfo->GetBackgroundPicture(), files[0].FileName);
  EXPECT_EQ(wizard.FInfo->GetValue(page_names::kWelcome, "图片"), files[1].FileName);
  EXPECT_EQ(wizard.FInfo->GetValue("", "其它"), "C:\\img\\bak.jpg and more");

  // The single language is taken and its texts loaded from the unpacked pack.
  EXPECT_EQ(wizard.FLanguage, "中文简体");
  EXPECT_EQ(wizard.GetText("001", "built-in"), "你好 产品");

  // Progress after every chunk; the done counter starts at 1 and counts stored bytes.
  ASSERT_EQ(done.size(), 3u);
  EXPECT_GT(done[0], 1);
  EXPECT_LT(done[0], done[1]);
}

TEST_F(PackageLoading, ComponentProgramsArePointedAtTheirUnpackedCopies) {
  PackedFile program = SupportFile(7, format::file_type::kSupportInFolder, "C:\\redist\\vc\\setup.exe", "component");
  format::PackageInfo parts = Parts({}, {program});
  format::SettingsBlock block = format::ParseSettingsBlock(format::ByteView(parts.Settings));
  format::TCOMPILE_COMPONENT_DATA component;
  component.Name = "运行库";
  component.FileName = "C:\\redist\\vc\\setup.exe";
  block.Components = {component, component};
  parts.Settings = format::WriteSettingsBlock(block);
  format::Bytes package = format_test::BuildAppendedPackage({{7, program.Data}}, 0, parts);
  OutputFile(folder + "setup.exe").Write(format::ByteView(package));
  UseProgram(folder + "setup.exe");

  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  EXPECT_EQ(wizard.FInfo->FComponentList[0].FileName, wizard.FInfo->FFileList[0].FileName);
  std::string parent = ExtractFilePath(wizard.FInfo->FFileList[0].FileName);
  parent.pop_back();
  EXPECT_EQ(ExtractFileName(parent), "vc");
  EXPECT_EQ(wizard.FInfo->FComponentList[1].FileName, "C:\\redist\\vc\\setup.exe");
  EXPECT_EQ(ReadFileText(wizard.FInfo->FComponentList[0].FileName), "component");
}

TEST_F(PackageLoading, SeveralLanguagesAskTheUserOneDoesNot) {
  PackedFile pack = SupportFile(1, format::file_type::kLanguagePack, "C:\\l\\Language.ini", "[Language]\r\nEnglish=en\r\n[en]\r\n052=Language\r\n");
  struct Case {
    std::string languages;
    bool asks;
    std::string language;
  } cases[] = {{"中文简体,English", true, "中文简体"}, {"English", false, "English"}, {"", false, "中文简体"}};
  for (const Case& c : cases) {
    WriteAppendedPackage({{"Compile", "多语言包", c.languages, 2}}, {pack});
    TInstallWizard& wizard = NewEngine();
    bool asked = false;
    wizard.LoadPackage([&] { asked = true; }, {}, {});
    EXPECT_EQ(asked, c.asks) << c.languages;
    EXPECT_EQ(wizard.FLanguage, c.language) << c.languages;
  }
  EXPECT_EQ(engine->GetText("052", "语言选择"), "语言选择");
}

TEST_F(PackageLoading, LoadingWindowIsShownOnlyWhenAskedAndAlwaysClosed) {
  for (const char* show : {"是", "否"}) {
    WriteAppendedPackage({{"", "显示加载进度", show}}, {});
    TInstallWizard& wizard = NewEngine();
    int shown = 0, closed = 0;
    wizard.LoadPackage({}, [&] { ++shown; }, [&] { ++closed; });
    EXPECT_EQ(shown, std::string(show) == "是" ? 1 : 0);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(PackageLoading, NoMarkerMeansNoPackage) {
  std::string program = "MZ program without a package" + std::string(200, '\0');
  WriteFileText(folder + "setup.exe", program);
  UseProgram(folder + "setup.exe");
  TInstallWizard& wizard = NewEngine();
  int closed = 0;
  wizard.LoadPackage([] { FAIL() << "no language dialog without a package"; }, {}, [&] { ++closed; });
  EXPECT_EQ(wizard.FTrailer.Marker, 0u);
  EXPECT_TRUE(TempFiles.Items().empty());
  EXPECT_TRUE(wizard.FDecompressorFile.empty());
  EXPECT_EQ(wizard.FParms.InstallDir, "");
  EXPECT_TRUE(wizard.FParms.StartMenuIcons);
  EXPECT_EQ(closed, 1);
}

TEST_F(PackageLoading, DamagedPackagesAreRefusedWithTheReason) {
  PackedFile picture = SupportFile(1, format::file_type::kSupport, "C:\\img\\bak.jpg", std::string(3000, 'x'));
  format::Bytes good = format_test::BuildAppendedPackage({{1, picture.Data}}, 1, Parts({}, {picture}));
  struct Case {
    const char* name;
    format::Bytes bytes;
  } cases[] = {
      {"cut_before_the_trailer", format::Bytes(good.begin(), good.end() - 20)},
      {"information_block_damaged", [&] {
         format::Bytes b = good;
         b[b.size() - 96 - 10] ^= 0xFF;
         return b;
       }()},
      {"chunk_data_damaged", [&] {
         format::Bytes b = good;
         b[format::kLeadInSize + 8] ^= 0xFF;
         return b;
       }()},
      {"method_unknown", [&] {
         format::Bytes b = good;
         b[b.size() - 96 + 8] = 7;
         return b;
       }()},
      {"too_short_for_a_trailer", format::Bytes(good.begin(), good.begin() + 50)},
  };
  for (const Case& c : cases) {
    OutputFile(folder + "setup.exe").Write(format::ByteView(c.bytes));
    UseProgram(folder + "setup.exe");
    TInstallWizard& wizard = NewEngine();
    int closed = 0;
    EXPECT_THROW(wizard.LoadPackage({}, {}, [&] { ++closed; }), std::exception) << c.name;
    EXPECT_EQ(closed, 1) << c.name;
  }
}

TEST_F(PackageLoading, SupportFileShorterThanItsEntryIsDamage) {
  PackedFile picture = SupportFile(1, format::file_type::kSupport, "C:\\img\\bak.jpg", "abc");
  picture.Entry.FileSize = 10;
  WriteAppendedPackage({}, {picture});
  TInstallWizard& wizard = NewEngine();
  EXPECT_THROW(wizard.LoadPackage({}, {}, {}), format::FormatError);
}

TEST_F(PackageLoading, DiscModeReadsSetupDatAndDataVolumesFromTheDiscPath) {
  // Two support files whose data lies in volumes 1 and 2 on the "disc".
  std::string disc = folder + "disc\\";
  ASSERT_TRUE(ForceDirectories(disc));
  PackedFile first = SupportFile(1, format::file_type::kSupport, "C:\\a\\one.txt", std::string(700, '1'));
  PackedFile second = SupportFile(2, format::file_type::kSupport, "C:\\a\\two.txt", std::string(900, '2'));
  auto layout = format::BlockTableBuilder::ForVolumes(1000);
  format::Bytes volumes[3];
  for (const PackedFile* file : {&first, &second}) {
    layout.BeginFile(file->Entry.FileNo);
    format::Bytes chunk = format::EncodeChunk(0, format::ByteView(file->Data));
    format::BlockTableBuilder::Placement at = layout.AddChunk(chunk.size());
    volumes[at.Volume].insert(volumes[at.Volume].end(), chunk.begin(), chunk.end());
    layout.EndFile();
  }
  ASSERT_EQ(layout.Blocks().size(), 2u);
  ASSERT_EQ(layout.Blocks()[1].Volume, 2u);
  format::PackageInfo parts = Parts({}, {first, second});
  parts.Blocks = layout.Blocks();
  parts.Trailer.Marker = format::kPackageMarker;
  OutputFile(disc + "Data_0001.dat").Write(format::ByteView(volumes[1]));
  OutputFile(disc + "Data_0002.dat").Write(format::ByteView(volumes[2]));

  // The program runs from the temporary copy: _Setup.dat and the disc path file beside it.
  std::string copy = folder + "copy\\";
  ASSERT_TRUE(ForceDirectories(copy));
  OutputFile(copy + "_Setup.dat").Write(format::ByteView(format::WritePackageTail(parts, 0)));
  WriteFileText(copy + "setup.exe", "MZ");
  WriteFileText(copy + "setup.exe.bpt", disc.substr(0, disc.size() - 1) + "\r\n");
  UseProgram(copy + "setup.exe");

  ASSERT_TRUE(TCustomInstallWizard::IsDiscMode());
  ASSERT_TRUE(TCustomInstallWizard::LoadDiscPath());
  EXPECT_EQ(DiscPath, disc);
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  EXPECT_EQ(ReadFileText(wizard.FInfo->FFileList[0].FileName), std::string(700, '1'));
  EXPECT_EQ(ReadFileText(wizard.FInfo->FFileList[1].FileName), std::string(900, '2'));

  // The engine deletes the disc path file when it goes.
  SetEngine(nullptr);
  engine.reset();
  EXPECT_FALSE(FileExists(copy + "setup.exe.bpt"));
}

TEST_F(PackageLoading, MissingDataVolumeIsReported) {
  PackedFile first = SupportFile(1, format::file_type::kSupport, "C:\\a\\one.txt", "data");
  format::PackageInfo parts = Parts({}, {first});
  parts.Blocks = {{1, 3, 0, 0, 8}};
  parts.Trailer.Marker = format::kPackageMarker;
  OutputFile(folder + "_Setup.dat").Write(format::ByteView(format::WritePackageTail(parts, 0)));
  WriteFileText(folder + "setup.exe", "MZ");
  UseProgram(folder + "setup.exe");
  DiscPath = folder;
  TInstallWizard& wizard = NewEngine();
  try {
    wizard.LoadPackage({}, {}, {});
    FAIL() << "a missing volume must stop loading";
  } catch (const SetupError& error) {
    EXPECT_NE(std::string(error.what()).find("Data_0003.dat"), std::string::npos) << error.what();
  }
}

TEST_F(PackageLoading, HostileFileNamesAreRefusedBeforeAnythingIsUnpacked) {
  struct Case {
    format::file_type::FileType type;
    std::string fileName;
  } cases[] = {
      {format::file_type::kFile, "D:\\build\\.."},
      {format::file_type::kFile, "D:\\build\\sub/.."},
      {format::file_type::kFile, "D:\\build\\"},
      {format::file_type::kFile, "D:\\build\\con.txt"},
      {format::file_type::kFile, "D:\\build\\app.exe."},
      {format::file_type::kFile, "D:\\build\\app.exe "},
      {format::file_type::kFile, "D:\\build\\a?.exe"},
      {format::file_type::kSupport, "C:\\img\\.."},
      {format::file_type::kSupportInFolder, "C:\\redist\\..\\setup.exe"},
      {format::file_type::kSupportInFolder, "C:\\redist/../setup.exe"},
      {format::file_type::kLanguagePack, "C:\\lang/NUL"},
  };
  for (const Case& c : cases) {
    // A good support file comes first: it must not be unpacked either.
    PackedFile good = SupportFile(1, format::file_type::kSupport, "C:\\img\\bak.jpg", "jpeg");
    PackedFile hostile = SupportFile(2, c.type, c.fileName, "evil");
    WriteAppendedPackage({}, {good, hostile});
    TInstallWizard& wizard = NewEngine();
    try {
      wizard.LoadPackage({}, {}, {});
      ADD_FAILURE() << "loaded: " << c.fileName;
    } catch (const SetupError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("第 2 个文件记录（“" + c.fileName + "”）"), std::string::npos) << message;
    }
    // Only the three modules were written; no support file, no folder for them.
    EXPECT_EQ(TempFiles.Items().size(), 3u) << c.fileName;
    EXPECT_EQ(wizard.FInfo->FFileList[0].FileName, "C:\\img\\bak.jpg") << c.fileName;
    TempFiles.DeleteAll();
  }
}

TEST_F(PackageLoading, NamePartsEndAtSlashesSoFilesStayInTheirFolders) {
  PackedFile slide = SupportFile(1, format::file_type::kSupportInFolder, "C:\\pics/slides/a.jpg", "slide");
  PackedFile picture = SupportFile(2, format::file_type::kSupport, "C:\\img\\../../b.jpg", "picture");
  WriteAppendedPackage({}, {slide, picture});
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  const std::vector<TCOMPILE_FILE_DATA>& files = wizard.FInfo->FFileList;
  const std::string unpacked = ExtractFilePath(files[1].FileName);
  EXPECT_EQ(ExtractFilePath(unpacked.substr(0, unpacked.size() - 1)), GetWorkDir());
  EXPECT_EQ(files[0].FileName, unpacked + "slides\\a.jpg");
  EXPECT_EQ(files[1].FileName, unpacked + "b.jpg");
  EXPECT_EQ(ReadFileText(files[1].FileName), "picture");
}

}  // namespace
}  // namespace engine_test
