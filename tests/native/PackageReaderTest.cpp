// The trailer, the information block and the checks that reject damaged packages.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PackageTestSupport.h"
#include "format/ByteSource.h"
#include "format/ChunkStream.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PackageReader.h"
#include "format/Zlib.h"

using namespace format;
using format_test::BuildAppendedPackage;
using format_test::PatternBytes;
using format_test::U32At;

namespace {

PackageInfo SampleParts() {
  PackageInfo parts;
  parts.Settings = Bytes{'S', 'E', 'T'};
  parts.Decompressor = Bytes{'D', 'E', 'C', 'O'};
  parts.CodecLibrary = Bytes{'C'};
  parts.Player = Bytes{'P', 'L'};
  parts.Uninstaller = Bytes{'U', 'N', 'I', 'N', 'S'};
  return parts;
}

void ExpectFormatError(const Bytes& package, const std::string& fragment) {
  MemorySource source{ByteView(package)};
  try {
    ReadPackage(source);
    FAIL() << "accepted a package that should fail with: " << fragment;
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
  }
}

// Overwrites the 32-bit value at `offset` counted from the trailer's start.
void PatchTrailer(Bytes& package, std::size_t offset, std::uint32_t value) {
  StoreU32(package.data() + package.size() - kTrailerSize + offset, value);
}

}  // namespace

TEST(PackageTrailer, WritesEveryFieldAtItsOffset) {
  TPACKAGE_TRAILER trailer;
  trailer.Marker = 6;
  trailer.Reserved = 0x11111111;
  trailer.Method = 2;
  trailer.Padding[0] = 0xA1;
  trailer.Padding[2] = 0xA3;
  TPACKAGE_ENTRY* entries[] = {&trailer.BlockTable, &trailer.Settings, &trailer.Decompressor, &trailer.CodecLibrary,
                               &trailer.Player,     &trailer.InfoBlock, &trailer.Uninstaller};
  for (std::uint32_t i = 0; i < 7; ++i) *entries[i] = TPACKAGE_ENTRY{100 + i, 200 + i, 300 + i};

  const Bytes raw = WriteTrailer(trailer);
  ASSERT_EQ(raw.size(), 96u);
  EXPECT_EQ(U32At(raw, 0), 6u);
  EXPECT_EQ(U32At(raw, 4), 0x11111111u);
  EXPECT_EQ(raw[8], 2);
  EXPECT_EQ(raw[9], 0xA1);
  EXPECT_EQ(raw[10], 0);
  EXPECT_EQ(raw[11], 0xA3);
  // BlockTable at 12, Settings 24, Decompressor 36, CodecLibrary 48, Player 60, InfoBlock 72, Uninstaller 84.
  for (std::uint32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(U32At(raw, 12 + 12 * i), 100 + i) << "entry " << i;
    EXPECT_EQ(U32At(raw, 16 + 12 * i), 200 + i) << "entry " << i;
    EXPECT_EQ(U32At(raw, 20 + 12 * i), 300 + i) << "entry " << i;
  }
  const TPACKAGE_TRAILER back = ParseTrailer(ByteView(raw));
  EXPECT_EQ(back.Uninstaller.Length, 306u);
  EXPECT_EQ(back.Padding[2], 0xA3);
}

TEST(PackageTrailer, BlockRecordIsTwentyBytesInFieldOrder) {
  Bytes raw;
  WriteBlockTable({TPACKAGE_BLOCK{7, 12, 0xEEEEEEEE, 0x01020304, 99}}, raw);
  ASSERT_EQ(raw.size(), 20u);
  EXPECT_EQ(U32At(raw, 0), 7u);
  EXPECT_EQ(U32At(raw, 4), 12u);
  EXPECT_EQ(U32At(raw, 8), 0xEEEEEEEEu);
  EXPECT_EQ(raw[12], 0x04);  // little-endian
  EXPECT_EQ(U32At(raw, 12), 0x01020304u);
  EXPECT_EQ(U32At(raw, 16), 99u);
}

TEST(PackageReader, ReadsAnAppendedPackageBehindAStub) {
  const Bytes stub(1000, 0x4D);
  const Bytes data = PatternBytes(3000);
  const Bytes package = BuildAppendedPackage({{1, data}, {2, {}}}, 1, SampleParts(), stub);

  // The information block inflates to the six parts in their order: table, settings, modules, uninstaller.
  const std::size_t trailerAt = package.size() - 96;
  EXPECT_EQ(U32At(package, trailerAt), 6u);
  const std::uint32_t infoOffset = U32At(package, trailerAt + 76);
  const std::uint32_t infoLength = U32At(package, trailerAt + 80);
  EXPECT_EQ(infoOffset + infoLength, trailerAt);
  const Bytes inflated = ZlibDecompress(ByteView(package.data() + infoOffset, infoLength), 1 << 20, "test");
  EXPECT_EQ(U32At(package, trailerAt + 12), 2u);   // BlockTable.Count
  EXPECT_EQ(U32At(package, trailerAt + 16), 0u);   // BlockTable.Offset
  EXPECT_EQ(U32At(package, trailerAt + 20), 40u);  // BlockTable.Length = Count x 20
  EXPECT_EQ(U32At(package, trailerAt + 28), 40u);  // Settings follows the table
  EXPECT_EQ(U32At(package, trailerAt + 88), 40u + 3 + 4 + 1 + 2);  // Uninstaller is last
  EXPECT_EQ(inflated.size(), 40u + 3 + 4 + 1 + 2 + 5);
  // The first block's chunk stream starts right after the stub and the 16-byte lead-in.
  EXPECT_EQ(U32At(inflated, 12), 1016u);

  MemorySource source{ByteView(package)};
  const auto info = ReadPackage(source);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Trailer.Method, 1);
  EXPECT_EQ(info->Settings, (Bytes{'S', 'E', 'T'}));
  EXPECT_EQ(info->Decompressor, (Bytes{'D', 'E', 'C', 'O'}));
  EXPECT_EQ(info->CodecLibrary, (Bytes{'C'}));
  EXPECT_EQ(info->Player, (Bytes{'P', 'L'}));
  EXPECT_EQ(info->Uninstaller, (Bytes{'U', 'N', 'I', 'N', 'S'}));
  ASSERT_EQ(info->Blocks.size(), 2u);
  EXPECT_EQ(info->Blocks[1].Length, 0u);  // the empty file
  EXPECT_EQ(info->Blocks[0].Volume, 1u);

  Bytes decoded;
  ChunkReader reader(info->Trailer.Method);
  reader.ExtractBlock(source, info->Blocks[0].Offset, info->Blocks[0].Length, data.size(),
                      [&](ByteView piece) { decoded.insert(decoded.end(), piece.data, piece.data + piece.size); });
  EXPECT_EQ(decoded, data);
}

TEST(PackageReader, ZeroMarkerMeansNoPackage) {
  Bytes program(500, 0x90);
  std::memset(program.data() + program.size() - 96, 0, 4);
  MemorySource source{ByteView(program)};
  EXPECT_FALSE(ReadPackage(source).has_value());
}

TEST(PackageReader, UnreadTrailerFieldsMayHoldAnything) {
  PackageInfo parts = SampleParts();
  parts.Trailer.Marker = 0x12345678;
  parts.Trailer.Reserved = 0xFFFFFFFF;
  parts.Trailer.Padding[1] = 0x55;
  parts.Trailer.Settings.Count = 77;
  parts.Trailer.Uninstaller.Count = 0xFFFFFFFF;
  Bytes package = BuildAppendedPackage({{1, PatternBytes(10)}}, 0, parts);
  MemorySource source{ByteView(package)};
  const auto info = ReadPackage(source);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Settings, (Bytes{'S', 'E', 'T'}));
  EXPECT_EQ(info->Trailer.Settings.Count, 77u);
}

// A method outside 0-2 once made the runtime write every file empty and report success.
TEST(PackageReader, RejectsUnknownMethodAsDamaged) {
  for (std::uint8_t method : {std::uint8_t{3}, std::uint8_t{7}, std::uint8_t{255}}) {
    Bytes package = BuildAppendedPackage({{1, PatternBytes(10)}}, 0, SampleParts());
    package[package.size() - 96 + 8] = method;
    ExpectFormatError(package, "Method " + std::to_string(method) + " is not a known compression method");
  }
}

TEST(PackageReader, RejectsDamagedTrailerEntries) {
  const Bytes good = BuildAppendedPackage({{1, PatternBytes(100)}}, 1, SampleParts());
  const std::uint32_t infoOffset = U32At(good, good.size() - 96 + 76);
  struct Case {
    const char* name;
    std::size_t trailerOffset;
    std::uint32_t value;
    const char* message;
  } cases[] = {
      {"info block beyond the stream", 76, 0xFFFFFF00, "InfoBlock (offset"},
      {"info block length beyond the stream", 80, 0x7FFFFFFF, "lies beyond the end of the package stream"},
      {"info block is not zlib", 76, 0, "information block: damaged zlib data"},
      {"info block cut short", 80, 10, "information block: the zlib stream ends early"},
      {"block count larger than the table", 12, 1000000, "BlockTable.Count: 1000000 records of 20 bytes do not fit"},
      {"block table offset outside", 16, 5000, "BlockTable.Offset: offset 5000 lies beyond the end"},
      {"settings length outside", 32, 4000, "Settings entry (offset"},
      {"decompressor offset outside", 40, 0xFFFFFFFF, "Decompressor entry"},
      {"codec library outside", 56, 0x10000, "CodecLibrary entry"},
      {"player outside", 68, 0x10000, "Player entry"},
      {"uninstaller outside", 88, 1u << 31, "Uninstaller entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes package = good;
    PatchTrailer(package, c.trailerOffset, c.value);
    if (c.trailerOffset == 76 && c.value == 0) PatchTrailer(package, 80, static_cast<std::uint32_t>(infoOffset));
    ExpectFormatError(package, c.message);
    if (c.trailerOffset == 76 || c.trailerOffset == 80) continue;
    // The reader inflates into the parts directly; it must say what the check of the whole
    // inflated block says, word for word.
    MemorySource source{ByteView(package)};
    const TPACKAGE_TRAILER trailer = ReadTrailer(source);
    const Bytes inflated = ZlibDecompress(ByteView(package.data() + trailer.InfoBlock.Offset, trailer.InfoBlock.Length),
                                          kMaxInfoBlockSize, "information block");
    std::string whole;
    std::string direct;
    try {
      ParseInfoBlock(trailer, ByteView(inflated));
    } catch (const FormatError& error) {
      whole = error.what();
    }
    try {
      ReadPackage(source);
    } catch (const FormatError& error) {
      direct = error.what();
    }
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(direct, whole);
  }
}

// Parts lie where their entries say, in any order, may overlap and span many inflated pieces.
TEST(PackageReader, PartsAreReadWhereTheirEntriesSayInAnyOrder) {
  Bytes inflated = PatternBytes(300000);
  const Bytes good = BuildAppendedPackage({{1, PatternBytes(100)}}, 1, SampleParts());
  MemorySource goodSource{ByteView(good)};
  TPACKAGE_TRAILER trailer = ReadTrailer(goodSource);
  // Count, Offset, Length.
  trailer.Uninstaller = {0, 0, 70000};
  trailer.Settings = {0, 1000, 200000};
  trailer.BlockTable = {2, 299000 - 40, 40};     // two records near the end
  trailer.Decompressor = {0, 150000, 150000};  // overlaps the settings, ends at the block's end
  trailer.CodecLibrary = {0, 300000, 0};
  trailer.Player = {0, 5, 1};
  const Bytes compressed = ZlibCompress(ByteView(inflated), 6);
  Bytes package(16, 0xEE);
  trailer.InfoBlock = {0, static_cast<std::uint32_t>(package.size()), static_cast<std::uint32_t>(compressed.size())};
  package.insert(package.end(), compressed.begin(), compressed.end());
  const Bytes raw = WriteTrailer(trailer);
  package.insert(package.end(), raw.begin(), raw.end());

  MemorySource source{ByteView(package)};
  const std::optional<PackageInfo> read = ReadPackage(source);
  ASSERT_TRUE(read.has_value());
  const PackageInfo expected = ParseInfoBlock(trailer, ByteView(inflated));
  EXPECT_EQ(read->Settings, expected.Settings);
  EXPECT_EQ(read->Decompressor, expected.Decompressor);
  EXPECT_EQ(read->CodecLibrary, expected.CodecLibrary);
  EXPECT_EQ(read->Player, expected.Player);
  EXPECT_EQ(read->Uninstaller, expected.Uninstaller);
  ASSERT_EQ(read->Blocks.size(), 2u);
  EXPECT_EQ(read->Blocks[1].Length, expected.Blocks[1].Length);
  EXPECT_EQ(read->Blocks[0].FileNo, expected.Blocks[0].FileNo);
  EXPECT_EQ(read->Settings.size(), 200000u);
}

TEST(PackageReader, StreamShorterThanTrailerIsAnError) {
  ExpectFormatError(Bytes(95, 6), "too short for the 96-byte trailer");
}

// A zlib stream of a few kilobytes that would inflate to gigabytes must fail, not fill memory.
TEST(PackageReader, InfoBlockBombIsRefused) {
  const Bytes zeros(64u << 20, 0);
  PackageInfo parts;
  parts.Uninstaller = zeros;
  Bytes package = BuildAppendedPackage({}, 0, parts);
  MemorySource source{ByteView(package)};
  EXPECT_TRUE(ReadPackage(source).has_value());
  try {
    ReadPackage(source, 1u << 20);
    FAIL() << "an information block over the limit was accepted";
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find("inflates to more than 1048576 bytes"), std::string::npos);
  }
}

// Every truncation and every single-byte change of a package either reads correctly or gives a
// FormatError: never a crash, a hang or another exception.
TEST(PackageReader, DamagedPackagesFailCleanly) {
  const Bytes good = BuildAppendedPackage({{1, PatternBytes(700)}, {2, {}}, {3, PatternBytes(40)}}, 1, SampleParts(),
                                          Bytes(20, 0x4D), 256);
  auto readAll = [](const Bytes& package) {
    MemorySource source{ByteView(package)};
    const auto info = ReadPackage(source);
    if (!info) return;
    ChunkReader reader(info->Trailer.Method);
    for (const TPACKAGE_BLOCK& block : info->Blocks) {
      reader.ExtractBlock(source, block.Offset, block.Length, 1000, [](ByteView) {});
    }
  };
  std::size_t rejected = 0;
  for (std::size_t size = 0; size < good.size(); ++size) {
    try {
      readAll(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
    } catch (const FormatError&) {
      ++rejected;
    }
  }
  EXPECT_GT(rejected, good.size() / 2);
  for (std::size_t at = 0; at < good.size(); ++at) {
    Bytes damaged = good;
    damaged[at] ^= 0x5A;
    try {
      readAll(damaged);
    } catch (const FormatError&) {
    }
  }
}
