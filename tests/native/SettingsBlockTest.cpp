// The settings block: byte layout of head and records, GBK text, and damaged blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PackageTestSupport.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/SettingsBlock.h"

using namespace format;
using format_test::U32At;

namespace {

// GBK bytes of a few Chinese words.
const std::string kProductName = "\xB2\xFA\xC6\xB7\xC3\xFB\xB3\xC6";    // 产品名称
const std::string kStartMenu = "\xBF\xAA\xCA\xBC\xB2\xCB\xB5\xA5";      // 开始菜单
const std::string kTestSoftware = "\xB2\xE2\xCA\xD4\xC8\xED\xBC\xFE";  // 测试软件
const std::string kReadme = "\xCB\xB5\xC3\xF7.txt";                      // 说明.txt

// A file record from its fields in the order the block stores them (the struct's members are
// ordered for size instead).
TCOMPILE_FILE_DATA FileEntry(std::uint32_t fileNo, const std::string& fileName, const std::string& destDir,
                             const std::string& osVersions, std::int64_t fileSize, double fileDate,
                             std::uint8_t fileType, std::uint16_t flags) {
  TCOMPILE_FILE_DATA file;
  file.FileNo = fileNo;
  file.FileName = fileName;
  file.DestDir = destDir;
  file.OSVersions = osVersions;
  file.FileSize = fileSize;
  file.FileDate = fileDate;
  file.FileType = fileType;
  file.Flags = flags;
  return file;
}

SettingsBlock Sample() {
  SettingsBlock settings;
  settings.Head.UninstallKey = "0C2A1F7E-1111-2222-3333-444455556666";
  settings.Head.Reserved1 = kTestSoftware;
  settings.Infos = {{"", kProductName, kTestSoftware, 0}, {kStartMenu, "", "", 3}};
  settings.Files = {FileEntry(12, "C:\\build\\" + kReadme, "%PROGRAMFILES%\\" + kTestSoftware, "5.1,6.1",
                               1234567890123LL, 45000.5, 0, CFF_OVERWRITE | CFF_READONLY),
                     FileEntry(13, "", "C:\\dir", "", -1, -1.0, 1, 0)};
  settings.Regs = {{"My Computer\\HKEY_LOCAL_MACHINE\\Software\\X", "Path", kTestSoftware, "r", 2}};
  settings.Shortcuts = {{kStartMenu + "\\X", "Run", "C:\\build\\app.exe", "-a", "tip", "icon.ico", 1}};
  settings.Components = {{"VC", "r1", "C:\\build\\vc.exe", "HKEY_LOCAL_MACHINE\\K", "V", "r2", "r3", 1, -7}};
  return settings;
}

std::string TextAt(const Bytes& bytes, std::size_t offset) {
  const std::uint32_t count = U32At(bytes, offset);
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4 + count));
}

void ExpectFormatError(const Bytes& bytes, const std::string& fragment) {
  try {
    ParseSettingsBlock(ByteView(bytes));
    FAIL() << "accepted a block that should fail with: " << fragment;
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
  }
}

}  // namespace

TEST(SettingsBlock, HeadFieldsAndSectionsLieAtTheirOffsets) {
  const Bytes raw = WriteSettingsBlock(Sample());
  EXPECT_EQ(U32At(raw, 0), 6u);  // FormatVersion
  EXPECT_EQ(U32At(raw, 4), 0u);
  // Count, offset, byte size per section, at 8, 20, 32, 44, 56; sections follow each other from 836.
  const std::uint32_t counts[] = {2, 2, 1, 1, 1};
  std::uint32_t expectedOffset = 836;
  for (int section = 0; section < 5; ++section) {
    const std::size_t at = 8 + 12 * static_cast<std::size_t>(section);
    EXPECT_EQ(U32At(raw, at), counts[section]) << "section " << section;
    EXPECT_EQ(U32At(raw, at + 4), expectedOffset) << "section " << section;
    expectedOffset += U32At(raw, at + 8);
  }
  EXPECT_EQ(expectedOffset, raw.size());

  // Counted fields: length byte, text, zeros up to 256 bytes.
  EXPECT_EQ(raw[68], kTestSoftware.size());
  EXPECT_EQ(std::string(raw.begin() + 69, raw.begin() + 69 + 8), kTestSoftware);
  EXPECT_EQ(raw[69 + 8], 0);
  EXPECT_EQ(raw[324], 0);  // Reserved2 empty
  EXPECT_EQ(raw[580], 36);
  EXPECT_EQ(std::string(raw.begin() + 581, raw.begin() + 581 + 36), "0C2A1F7E-1111-2222-3333-444455556666");
  EXPECT_EQ(raw[581 + 36], 0);
  EXPECT_EQ(raw[835], 0);
}

TEST(SettingsBlock, RecordsKeepTheirStoredFieldOrder) {
  const SettingsBlock sample = Sample();
  const Bytes raw = WriteSettingsBlock(sample);

  // Settings entry: Section, Key, Value, Kind (GBK bytes as they are).
  std::size_t at = U32At(raw, 12);
  EXPECT_EQ(TextAt(raw, at), "");
  EXPECT_EQ(TextAt(raw, at + 4), kProductName);
  EXPECT_EQ(TextAt(raw, at + 16), kTestSoftware);
  EXPECT_EQ(raw[at + 28], 0);
  EXPECT_EQ(raw[at + 29 + 4 + 8 + 8], 3);  // second entry: page list, Kind after three strings

  // File entry: FileNo, FileName, DestDir, OSVersions, FileSize (8), FileDate (8), FileType, Flags (2).
  at = U32At(raw, 24);
  EXPECT_EQ(U32At(raw, at), 12u);
  at += 4;
  EXPECT_EQ(TextAt(raw, at), sample.Files[0].FileName);
  at += 4 + sample.Files[0].FileName.size();
  EXPECT_EQ(TextAt(raw, at), sample.Files[0].DestDir);
  at += 4 + sample.Files[0].DestDir.size();
  EXPECT_EQ(TextAt(raw, at), "5.1,6.1");
  at += 4 + 7;
  EXPECT_EQ(U32At(raw, at), static_cast<std::uint32_t>(1234567890123LL & 0xFFFFFFFF));
  EXPECT_EQ(U32At(raw, at + 4), static_cast<std::uint32_t>(1234567890123LL >> 32));
  // 45000.5 as an IEEE-754 double is 0x40E5F91000000000.
  EXPECT_EQ(U32At(raw, at + 8), 0u);
  EXPECT_EQ(U32At(raw, at + 12), 0x40E5F910u);
  EXPECT_EQ(raw[at + 16], 0);
  EXPECT_EQ(raw[at + 17], 0x04);  // Flags low byte: CFF_OVERWRITE
  EXPECT_EQ(raw[at + 18], 0x01);  // Flags high byte: CFF_READONLY
  at += 19;
  EXPECT_EQ(U32At(raw, at), 13u);  // the folder entry follows directly
  EXPECT_EQ(U32At(raw, at + 4), 0u);

  // Registry entry: KeyPath, ValueName, ValueData, Reserved, ValueType.
  at = U32At(raw, 36);
  const TCOMPILE_REG_DATA& reg = sample.Regs[0];
  at += 4 + reg.KeyPath.size();
  EXPECT_EQ(TextAt(raw, at), "Path");
  at += 4 + 4 + 4 + reg.ValueData.size();
  EXPECT_EQ(TextAt(raw, at), "r");
  EXPECT_EQ(raw[at + 5], 2);

  // Shortcut entry: Location, Name, Target, Arguments, Description, IconFile, and Kind last.
  at = U32At(raw, 48);
  const TCOMPILE_SHOTCUT_DATA& link = sample.Shortcuts[0];
  for (const std::string* field : {&link.Location, &link.Name, &link.Target, &link.Arguments, &link.Description,
                                   &link.IconFile}) {
    EXPECT_EQ(TextAt(raw, at), *field);
    at += 4 + field->size();
  }
  EXPECT_EQ(raw[at], 1);
  EXPECT_EQ(at + 1, U32At(raw, 60));  // components start right after

  // Component entry: seven strings, RunPhase, then Size (signed).
  at = U32At(raw, 60);
  const TCOMPILE_COMPONENT_DATA& component = sample.Components[0];
  for (const std::string* field : {&component.Name, &component.Reserved1, &component.FileName, &component.CheckKey,
                                   &component.CheckValue, &component.Reserved2, &component.Reserved3}) {
    EXPECT_EQ(TextAt(raw, at), *field);
    at += 4 + field->size();
  }
  EXPECT_EQ(raw[at], 1);
  EXPECT_EQ(U32At(raw, at + 1), 0xFFFFFFF9u);
  EXPECT_EQ(at + 5, raw.size());
}

TEST(SettingsBlock, ReadsBackWhatWasWritten) {
  const SettingsBlock sample = Sample();
  const SettingsBlock back = ParseSettingsBlock(ByteView(WriteSettingsBlock(sample)));
  EXPECT_EQ(back.Head.UninstallKey, sample.Head.UninstallKey);
  EXPECT_EQ(back.Head.Reserved1, kTestSoftware);
  ASSERT_EQ(back.Infos.size(), 2u);
  EXPECT_EQ(back.Infos[0].Key, kProductName);
  EXPECT_EQ(back.Infos[1].Section, kStartMenu);
  EXPECT_EQ(back.Infos[1].Kind, 3);
  ASSERT_EQ(back.Files.size(), 2u);
  EXPECT_EQ(back.Files[0].FileName, sample.Files[0].FileName);
  EXPECT_EQ(back.Files[0].FileSize, 1234567890123LL);
  EXPECT_EQ(back.Files[0].FileDate, 45000.5);
  EXPECT_EQ(back.Files[0].Flags, CFF_OVERWRITE | CFF_READONLY);
  EXPECT_EQ(back.Files[1].FileSize, -1);
  EXPECT_EQ(back.Files[1].FileDate, -1.0);
  EXPECT_EQ(back.Regs[0].ValueData, kTestSoftware);
  EXPECT_EQ(back.Shortcuts[0].IconFile, "icon.ico");
  EXPECT_EQ(back.Shortcuts[0].Kind, 1);
  EXPECT_EQ(back.Components[0].Size, -7);
  EXPECT_EQ(back.Components[0].Reserved3, "r3");
}

// Records of one folder share its folder path and version filter; giving one record a new
// folder (as the loader does for support files) leaves the others' as they were.
TEST(SettingsBlock, RecordsOfOneFolderShareItsTextUntilOneIsChanged) {
  SettingsBlock sample = Sample();
  const std::string folder = "%PROGRAMFILES%\\" + kTestSoftware + "\\a folder name longer than fifteen";
  sample.Files = {FileEntry(1, "a", folder, "5.1,6.1", 1, 0, 0, 0), FileEntry(2, "b", "C:\\other", "", 1, 0, 0, 0),
                  FileEntry(3, "c", folder, "5.1,6.1", 1, 0, 0, 0)};
  SettingsBlock back = ParseSettingsBlock(ByteView(WriteSettingsBlock(sample)));
  ASSERT_EQ(back.Files.size(), 3u);
  EXPECT_EQ(back.Files[0].DestDir, folder);
  EXPECT_EQ(back.Files[1].DestDir, "C:\\other");
  EXPECT_TRUE(back.Files[1].OSVersions.empty());
  EXPECT_EQ(back.Files[0].DestDir.str().data(), back.Files[2].DestDir.str().data());
  EXPECT_EQ(back.Files[0].OSVersions.str().data(), back.Files[2].OSVersions.str().data());

  back.Files[2].DestDir = back.Files[2].FileName;
  back.Files[0].OSVersions.clear();
  EXPECT_EQ(back.Files[0].DestDir, folder);
  EXPECT_EQ(back.Files[2].DestDir, "c");
  EXPECT_TRUE(back.Files[0].OSVersions.empty());
  EXPECT_EQ(back.Files[2].OSVersions, "5.1,6.1");
  // A copy outlives the records it came from; assigning a text to itself or moving it keeps it.
  format::SharedText kept = back.Files[0].DestDir;
  back.Files.clear();
  EXPECT_EQ(kept, folder);
  const format::SharedText& alias = kept;
  kept = alias;
  EXPECT_EQ(kept, folder);
  format::SharedText moved = std::move(kept);
  EXPECT_EQ(moved, folder);
  kept = moved;
  EXPECT_EQ(kept.str().data(), moved.str().data());
  // What was read is written back unchanged.
  EXPECT_EQ(WriteSettingsBlock(ParseSettingsBlock(ByteView(WriteSettingsBlock(sample)))), WriteSettingsBlock(sample));
}

TEST(SettingsBlock, EmptySectionsHaveCountAndSizeZeroWhereTheyWouldStart) {
  SettingsBlock settings;
  settings.Files = Sample().Files;
  const Bytes raw = WriteSettingsBlock(settings);
  EXPECT_EQ(U32At(raw, 8), 0u);     // InfoCount
  EXPECT_EQ(U32At(raw, 12), 836u);  // InfoOffset
  EXPECT_EQ(U32At(raw, 16), 0u);    // InfoBytes
  EXPECT_EQ(U32At(raw, 24), 836u);  // FilesOffset: the files take the place
  EXPECT_EQ(U32At(raw, 36), raw.size());  // RegOffset: at the end
  const SettingsBlock back = ParseSettingsBlock(ByteView(raw));
  EXPECT_TRUE(back.Infos.empty());
  EXPECT_EQ(back.Files.size(), 2u);
  EXPECT_TRUE(back.Components.empty());
  // A head alone is a valid, empty block.
  EXPECT_EQ(WriteSettingsBlock(SettingsBlock{}).size(), 836u);
  EXPECT_TRUE(ParseSettingsBlock(ByteView(WriteSettingsBlock(SettingsBlock{}))).Files.empty());
}

// Each section is found by its own offset, not by where the previous one ended.
TEST(SettingsBlock, SectionsAreFoundByTheirOffsets) {
  Bytes raw = WriteSettingsBlock(Sample());
  const std::uint32_t filesOffset = U32At(raw, 24);
  raw.insert(raw.begin() + filesOffset, {0xEE, 0xEE, 0xEE});
  for (std::size_t offsetField : {24u, 36u, 48u, 60u}) StoreU32(raw.data() + offsetField, U32At(raw, offsetField) + 3);
  const SettingsBlock back = ParseSettingsBlock(ByteView(raw));
  EXPECT_EQ(back.Files[0].FileNo, 12u);
  EXPECT_EQ(back.Components[0].Size, -7);
}

TEST(SettingsBlock, RejectsDamagedBlocks) {
  const Bytes good = WriteSettingsBlock(Sample());
  const std::uint32_t filesOffset = U32At(good, 24);
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    const char* message;
  } cases[] = {
      {"count larger than the data", 20, 0x7FFFFFFF, "settings head: FilesCount: 2147483647 file entries cannot fit"},
      {"negative count", 8, 0xFFFFFFFF, "InfoCount: 4294967295 settings entries cannot fit"},
      {"offset beyond the end", 36, 0x00100000, "settings head: RegOffset: offset 1048576 lies beyond the end"},
      {"negative string length", filesOffset + 4, 0x80000000, "file entry 0: FileName: negative string length"},
      {"string longer than the block", filesOffset + 4, 0x7FFFFFF0, "file entry 0: FileName: string length 2147483632 exceeds"},
      {"count one too many", 56, 2, "component entry 1: Name: needs 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    StoreU32(damaged.data() + c.at, c.value);
    ExpectFormatError(damaged, c.message);
  }
  ExpectFormatError(Bytes(835, 0), "fewer than the 836-byte head");
}

TEST(SettingsBlock, EveryTruncationIsAnError) {
  const Bytes good = WriteSettingsBlock(Sample());
  for (std::size_t size = 0; size < good.size(); ++size) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_THROW(ParseSettingsBlock(ByteView(cut)), FormatError) << "cut at " << size;
  }
}

TEST(SettingsBlock, HeadTextOver255BytesIsRefused) {
  SettingsBlock settings;
  settings.Head.UninstallKey = std::string(256, 'k');
  EXPECT_THROW(WriteSettingsBlock(settings), FormatError);
  settings.Head.UninstallKey = std::string(255, 'k');
  EXPECT_EQ(ParseSettingsBlock(ByteView(WriteSettingsBlock(settings))).Head.UninstallKey.size(), 255u);
}
