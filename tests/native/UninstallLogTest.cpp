// The uninstall log: head layout, compressed body, damaged logs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/UninstallFileList.h"
#include "format/UninstallLog.h"
#include "format/Zlib.h"

using namespace format;
using format_test::U32At;

namespace {

const std::string kTestSoftware = "\xB2\xE2\xCA\xD4\xC8\xED\xBC\xFE";  // 测试软件

UninstallLog Sample() {
  UninstallLog log;
  log.Head.ProductName = kTestSoftware;
  log.Head.UninstallKey = "0C2A1F7E-1111-2222-3333-444455556666";
  log.Files = {{"C:\\Program Files\\" + kTestSoftware, 1, 0}, {"C:\\Program Files\\" + kTestSoftware + "\\a.exe", 0, 0x0104}};
  log.Regs = {{"My Computer\\HKEY_CURRENT_USER\\Software\\T", "@"}};
  log.LangTexts = "067=\xD0\xB6\xD4\xD8,068=\"a, b\"";
  return log;
}

Bytes Body(const Bytes& file) {
  return ZlibDecompress(ByteView(file.data() + 548, U32At(file, 544)), 1 << 20, "body");
}

}  // namespace

TEST(UninstallLog, HeadAndBodyFollowTheLayout) {
  const UninstallLog sample = Sample();
  const Bytes file = WriteUninstallLog(sample);
  EXPECT_EQ(file[0], 8);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 9), kTestSoftware);
  EXPECT_EQ(file[9], 0);
  EXPECT_EQ(file[256], 36);
  EXPECT_EQ(U32At(file, 512), 0u);  // FilesOffset
  EXPECT_EQ(U32At(file, 520), 2u);  // FilesCount
  EXPECT_EQ(U32At(file, 532), 1u);  // RegCount
  EXPECT_EQ(file.size(), 548u + U32At(file, 544));

  const Bytes body = Body(file);
  const std::uint32_t filesBytes = U32At(file, 516);
  EXPECT_EQ(filesBytes, 2 * (4 + 1 + 2) + sample.Files[0].FileName.size() + sample.Files[1].FileName.size());
  EXPECT_EQ(U32At(file, 524), filesBytes);  // RegOffset: no gap
  // Second file entry: name, Kind 0, Flags 0x0104 little-endian.
  const std::size_t second = 4 + sample.Files[0].FileName.size() + 3;
  EXPECT_EQ(U32At(body, second), sample.Files[1].FileName.size());
  const std::size_t afterName = second + 4 + sample.Files[1].FileName.size();
  EXPECT_EQ(body[afterName], 0);
  EXPECT_EQ(body[afterName + 1], 0x04);
  EXPECT_EQ(body[afterName + 2], 0x01);
  const std::uint32_t extraOffset = U32At(file, 536);
  EXPECT_EQ(extraOffset, U32At(file, 524) + U32At(file, 528));
  EXPECT_EQ(U32At(file, 540), 0u);
  // The language texts end the body.
  EXPECT_EQ(U32At(body, extraOffset), sample.LangTexts.size());
  EXPECT_EQ(body.size(), extraOffset + 4 + sample.LangTexts.size());
}

TEST(UninstallLog, EmptyRunStillWritesAValidLog) {
  const Bytes file = WriteUninstallLog(UninstallLog{});
  for (std::size_t field = 512; field < 544; field += 4) EXPECT_EQ(U32At(file, field), 0u) << field;
  EXPECT_EQ(Body(file), (Bytes{0, 0, 0, 0}));  // only the empty language texts string
  const UninstallLog back = ReadUninstallLog(ByteView(file));
  EXPECT_TRUE(back.Files.empty());
  EXPECT_TRUE(back.LangTexts.empty());
}

TEST(UninstallLog, ReadsBackWhatWasWritten) {
  UninstallLog sample = Sample();
  sample.Extra = Bytes{1, 2, 3};
  const UninstallLog back = ReadUninstallLog(ByteView(WriteUninstallLog(sample)));
  EXPECT_EQ(back.Head.ProductName, kTestSoftware);
  ASSERT_EQ(back.Files.size(), 2u);
  EXPECT_EQ(back.Files[0].Kind, 1);
  EXPECT_EQ(back.Files[1].Flags, 0x0104);
  EXPECT_EQ(back.Files[1].FileName, sample.Files[1].FileName);
  EXPECT_EQ(back.Regs[0].ValueName, "@");
  EXPECT_EQ(back.Extra, (Bytes{1, 2, 3}));
  EXPECT_EQ(back.LangTexts, sample.LangTexts);
}

// The body is compressed piece by piece as it is laid out; a log far larger than one piece must
// still be the bytes of the whole body compressed at once (what earlier installers wrote and
// what the uninstaller reads).
TEST(UninstallLog, LargeLogIsTheWholeBodyCompressedAtOnce) {
  UninstallLog log = Sample();
  for (int i = 0; i < 6000; ++i) {
    log.Files.push_back({"C:\\Program Files\\" + kTestSoftware + "\\lib\\mod" + std::to_string(i % 37) +
                             "\\file" + std::to_string(i) + ".dat",
                         static_cast<std::uint8_t>(i % 2), static_cast<std::uint16_t>(i)});
  }
  for (int i = 0; i < 3000; ++i) log.Regs.push_back({"My Computer\\HKEY_LOCAL_MACHINE\\K" + std::to_string(i), "v"});
  log.Extra = Bytes(70000, 0x5A);

  Bytes body;
  ByteWriter out(body);
  for (const TUNS_FILE_DATA& file : log.Files) {
    out.String(file.FileName, "FileName");
    out.U8(file.Kind);
    out.U16(file.Flags);
  }
  for (const TUNS_REG_DATA& reg : log.Regs) {
    out.String(reg.KeyPath, "KeyPath");
    out.String(reg.ValueName, "ValueName");
  }
  out.Append(ByteView(log.Extra));
  out.String(log.LangTexts, "language texts");
  ASSERT_GT(body.size(), 4u * 64 * 1024);
  const Bytes compressed = ZlibCompress(ByteView(body), 9);

  const Bytes file = WriteUninstallLog(log);
  ASSERT_EQ(U32At(file, 544), compressed.size());
  EXPECT_TRUE(std::equal(compressed.begin(), compressed.end(), file.begin() + 548));
  EXPECT_EQ(file.size(), 548 + compressed.size());
  // The installer's compact list writes the same file.
  EXPECT_EQ(WriteUninstallLog(log.Head, UninstallFileList(log.Files), log.Regs, ByteView(log.Extra), log.LangTexts),
            file);
  const UninstallLog back = ReadUninstallLog(ByteView(file));
  EXPECT_EQ(back.Files.size(), log.Files.size());
  EXPECT_EQ(back.Files.back().FileName, log.Files.back().FileName);
  EXPECT_EQ(back.Regs.size(), log.Regs.size());
}

// The compact list hands back each entry as it was added, also empty and Chinese paths, in
// both directions, and is empty again once cleared.
TEST(UninstallFileList, HandsBackTheEntriesAsAdded) {
  const std::vector<TUNS_FILE_DATA> entries = {
      {"C:\\" + kTestSoftware, 1, 0}, {"", 0, 0xFFFF}, {"C:\\" + kTestSoftware + "\\a.exe", 0, 0x0104}, {"x", 0, 4}};
  UninstallFileList list;
  for (const TUNS_FILE_DATA& entry : entries) list.push_back(entry);
  ASSERT_EQ(list.size(), entries.size());
  EXPECT_TRUE(list == entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(list[i].FileName, entries[i].FileName) << i;
    EXPECT_EQ(list[i].Kind, entries[i].Kind) << i;
    EXPECT_EQ(list[i].Flags, entries[i].Flags) << i;
  }
  std::vector<std::string> backwards;
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) backwards.push_back(entry->FileName);
  EXPECT_EQ(backwards, (std::vector<std::string>{"x", entries[2].FileName, "", entries[0].FileName}));
  EXPECT_EQ(static_cast<std::vector<TUNS_FILE_DATA>>(list).size(), entries.size());
  EXPECT_FALSE(list == std::vector<TUNS_FILE_DATA>(entries.begin(), entries.end() - 1));
  list.clear();
  EXPECT_TRUE(list.empty());
  list.push_back(entries[2]);
  EXPECT_EQ(list.front().FileName, entries[2].FileName);
}

// Cutting at byte 255 could leave half a Chinese character in the head.
TEST(UninstallLog, LongProductNameIsCutAtACharacterBoundary) {
  UninstallLog log;
  log.Head.ProductName = "a";
  for (int i = 0; i < 130; ++i) log.Head.ProductName += kTestSoftware.substr(0, 2);
  const Bytes file = WriteUninstallLog(log);
  EXPECT_EQ(file[0], 255);  // 1 + 127 two-byte characters
  EXPECT_EQ(ReadUninstallLog(ByteView(file)).Head.ProductName, log.Head.ProductName.substr(0, 255));
  log.Head.ProductName = std::string(300, 'x');
  EXPECT_EQ(WriteUninstallLog(log)[0], 255);
}

TEST(UninstallLog, DamagedLogsAreErrors) {
  const Bytes good = WriteUninstallLog(Sample());
  for (std::size_t size = 0; size < good.size(); ++size) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_THROW(ReadUninstallLog(ByteView(cut)), FormatError) << "cut at " << size;
  }
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    const char* message;
  } cases[] = {
      {"file count too large", 520, 1000, "FilesCount: 1000 entries cannot fit"},
      {"registry offset outside the body", 524, 5000, "RegOffset: offset 5000 lies beyond the end"},
      {"extra block longer than the body", 540, 5000, "ExtraBytes: needs 5000 bytes"},
      {"body length beyond the file", 544, 0x7FFFFFFF, "body: needs 2147483647 bytes"},
      {"file section size that the entries do not take", 516, 3, "FilesBytes: says 3 bytes"},
      {"registry section size that the entries do not take", 528, 1, "RegBytes: says 1 bytes"},
      {"extra block not after the registry section", 536, 0, "ExtraOffset: 0 does not follow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    StoreU32(damaged.data() + c.at, c.value);
    try {
      ReadUninstallLog(ByteView(damaged));
      FAIL() << "accepted";
    } catch (const FormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Bytes the writer never puts there: after the compressed body, or after the language texts
// inside it.
TEST(UninstallLog, BytesAfterTheEndAreErrors) {
  Bytes appended = WriteUninstallLog(Sample());
  appended.push_back(0);
  EXPECT_THROW(
      {
        try {
          ReadUninstallLog(ByteView(appended));
        } catch (const FormatError& error) {
          EXPECT_NE(std::string(error.what()).find("1 bytes follow the body"), std::string::npos) << error.what();
          throw;
        }
      },
      FormatError);

  const Bytes good = WriteUninstallLog(Sample());
  Bytes body = Body(good);
  body.push_back(0);
  const Bytes packed = ZlibCompress(ByteView(body), 9);
  Bytes longer(good.begin(), good.begin() + 544);
  longer.resize(548);
  StoreU32(longer.data() + 544, static_cast<std::uint32_t>(packed.size()));
  longer.insert(longer.end(), packed.begin(), packed.end());
  EXPECT_THROW(
      {
        try {
          ReadUninstallLog(ByteView(longer));
        } catch (const FormatError& error) {
          EXPECT_NE(std::string(error.what()).find("language texts: 1 bytes follow them"), std::string::npos)
              << error.what();
          throw;
        }
      },
      FormatError);
}
