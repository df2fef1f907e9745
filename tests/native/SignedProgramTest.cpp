// The certificate table of a code-signed program: found only where it ends the file and its
// records fill it; the appended package then ends just before it. Anything else means "no
// signature", and the package is looked for at the end of the file as before.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PackageTestSupport.h"
#include "PeTestSupport.h"
#include "format/ByteSource.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PackageReader.h"
#include "format/PeHeaders.h"
#include "format/SignedProgram.h"

using namespace format;
using namespace format_test;

namespace {

PackageInfo SampleParts() {
  PackageInfo parts;
  parts.Settings = Bytes{'S', 'E', 'T'};
  parts.Uninstaller = Bytes{'U', 'N', 'I', 'N', 'S'};
  return parts;
}

// A program with an appended package whose length is a multiple of 8, as pkgtool writes it,
// so that signing adds no padding between the trailer and the table.
Bytes UnsignedInstaller() {
  Bytes stub = BuildPeImage({{".text", 0x400, 0x380}, {".rsrc", 0x200, 0x120}});
  for (;;) {
    Bytes installer = BuildAppendedPackage({{1, PatternBytes(3000)}, {2, PatternBytes(10, 2)}}, 1, SampleParts(), stub);
    if (installer.size() % 8 == 0) return installer;
    stub.push_back(0);
  }
}

// An installer of another builder: its length is `8k + 8 - padding`, so that signing pads it with
// `padding` zero bytes before the table.
Bytes UnalignedInstaller(std::size_t padding, std::uint8_t method = 1) {
  Bytes stub = BuildPeImage({{".text", 0x400, 0x380}, {".rsrc", 0x200, 0x120}});
  for (;;) {
    Bytes installer = BuildAppendedPackage({{1, PatternBytes(3000)}, {2, PatternBytes(10, 2)}}, method, SampleParts(), stub);
    if ((installer.size() + padding) % 8 == 0) return installer;
    stub.push_back(0);
  }
}

std::optional<CertificateTable> Find(const Bytes& program) {
  MemorySource source{ByteView(program)};
  return FindCertificateTable(source);
}

std::optional<PackageInfo> ReadAppended(const Bytes& program) {
  auto stream = AppendedPackageStream(std::make_unique<MemorySource>(ByteView(program)));
  return ReadPackage(*stream);
}

void SetDirectory(Bytes& program, std::uint32_t offset, std::uint32_t size) {
  const std::size_t directory = DirectoryOffset(program, kCertificateDirectory);
  StoreU32(program.data() + directory, offset);
  StoreU32(program.data() + directory + 4, size);
}

}  // namespace

TEST(SignedProgram, PackageIsReadBeforeTheCertificateTable) {
  const Bytes unsignedProgram = UnsignedInstaller();
  const Bytes table = CertificateRecord(1500);
  const Bytes signedProgram = AttachCertificateTable(unsignedProgram, table);

  const std::optional<CertificateTable> found = Find(signedProgram);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Offset, unsignedProgram.size());
  EXPECT_EQ(found->Size, table.size());

  const std::optional<PackageInfo> before = ReadAppended(unsignedProgram);
  const std::optional<PackageInfo> after = ReadAppended(signedProgram);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->Blocks.size(), before->Blocks.size());
  EXPECT_EQ(after->Settings, before->Settings);
  EXPECT_EQ(after->Uninstaller, before->Uninstaller);
}

// Another builder's installer does not end on an 8-byte boundary; the signing tool's padding
// then lies between its trailer and the table.
TEST(SignedProgram, PackageIsFoundBehindTheSigningToolsZeroPadding) {
  for (std::size_t padding = 1; padding < 8; ++padding) {
    for (std::uint8_t method : {std::uint8_t{0}, std::uint8_t{1}}) {
      const Bytes unsignedProgram = UnalignedInstaller(padding, method);
      const Bytes signedProgram = AttachCertificateTable(unsignedProgram, CertificateRecord(300));
      const std::optional<CertificateTable> found = Find(signedProgram);
      ASSERT_TRUE(found.has_value()) << padding;
      ASSERT_EQ(found->Offset, unsignedProgram.size() + padding);
      MemorySource source{ByteView(signedProgram)};
      EXPECT_EQ(SignedPackageEnd(source, *found), unsignedProgram.size()) << padding << " method " << int(method);

      const std::optional<PackageInfo> before = ReadAppended(unsignedProgram);
      const std::optional<PackageInfo> after = ReadAppended(signedProgram);
      ASSERT_TRUE(before && after) << padding << " method " << int(method);
      EXPECT_EQ(after->Settings, before->Settings);
      EXPECT_EQ(after->Uninstaller, before->Uninstaller);
      EXPECT_EQ(after->Blocks.size(), before->Blocks.size());
    }
  }
}

// The padding rule looks back only over zero bytes and takes only a sound trailer; everything
// else reads the 96 bytes before the table as before (no package, or a damaged one).
TEST(SignedProgram, PaddingIsSkippedOnlyWhenZeroAndTheTrailerBehindItIsSound) {
  const std::size_t padding = 5;
  const Bytes unsignedProgram = UnalignedInstaller(padding);
  const Bytes signedProgram = AttachCertificateTable(unsignedProgram, CertificateRecord(300));
  const std::size_t trailerAt = unsignedProgram.size() - kTrailerSize;
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"a padding byte that is not zero", unsignedProgram.size() + 2, 0x01},
      {"a Marker other than 6", trailerAt + 0, 7},
      {"an unknown Method", trailerAt + 8, 3},
      {"an information block reaching into the trailer", trailerAt + 76,
       static_cast<std::uint32_t>(trailerAt - 10)},
  };
  for (const Case& c : cases) {
    Bytes program = signedProgram;
    if (c.at >= unsignedProgram.size() || c.at == trailerAt + 8) {
      program[c.at] = static_cast<std::uint8_t>(c.value);
    } else {
      StoreU32(program.data() + c.at, c.value);
    }
    const std::optional<CertificateTable> found = Find(program);
    ASSERT_TRUE(found.has_value()) << c.what;
    MemorySource source{ByteView(program)};
    EXPECT_EQ(SignedPackageEnd(source, *found), found->Offset) << c.what;
  }

  // A signed stub without any package, whose last section ends in zeros: no package.
  Bytes stub = BuildPeImage({{".text", 0x400, 0x380}, {".rsrc", 0x200, 0x120}});
  stub.resize(stub.size() + 3 + kTrailerSize, 0);
  const Bytes signedStub = AttachCertificateTable(stub, CertificateRecord(100));
  ASSERT_TRUE(Find(signedStub).has_value());
  EXPECT_FALSE(ReadAppended(signedStub).has_value());
}

TEST(SignedProgram, SeveralRecordsAndAnUnpaddedLastRecordCount) {
  const Bytes unsignedProgram = UnsignedInstaller();
  Bytes table = CertificateRecord(13);  // padded to 24 bytes
  Bytes last = CertificateRecord(5);
  last.resize(13);  // dwLength 13, the table ends right after it
  table.insert(table.end(), last.begin(), last.end());
  const Bytes signedProgram = AttachCertificateTable(unsignedProgram, table);
  ASSERT_TRUE(Find(signedProgram).has_value());
  EXPECT_TRUE(ReadAppended(signedProgram).has_value());
}

// Each case damages the certificate directory or table of a signed (or unsigned) program; none
// may count as a signature.
TEST(SignedProgram, DirectoriesThatDoNotDescribeATableEndingTheFileMeanNoSignature) {
  const Bytes unsignedProgram = UnsignedInstaller();
  const Bytes signedProgram = AttachCertificateTable(unsignedProgram, CertificateRecord(200));
  const auto fileSize = static_cast<std::uint32_t>(signedProgram.size());
  const auto tableAt = static_cast<std::uint32_t>(unsignedProgram.size());
  struct Case {
    const char* what;
    std::uint32_t offset;
    std::uint32_t size;
  } cases[] = {
      {"size 0", tableAt, 0},
      {"offset beyond the end of the file", fileSize + 8, 16},
      {"size reaching beyond the end of the file", tableAt, fileSize - tableAt + 8},
      {"size larger than the whole file", 8, 0xFFFFFFF8u},
      {"table ending before the end of the file", tableAt, fileSize - tableAt - 8},
      {"offset not 8-byte aligned", tableAt + 4, fileSize - tableAt - 4},
      {"table inside the image's sections", 0x400, fileSize - 0x400},
      {"table overlapping the package", tableAt - 96, fileSize - (tableAt - 96)},
  };
  for (const Case& c : cases) {
    Bytes program = signedProgram;
    SetDirectory(program, c.offset, c.size);
    EXPECT_FALSE(Find(program).has_value()) << c.what;
  }
}

TEST(SignedProgram, RecordsThatDoNotFillTheTableMeanNoSignature) {
  const Bytes unsignedProgram = UnsignedInstaller();
  struct Case {
    const char* what;
    std::size_t at;  // offset in the record
    std::uint32_t value;
    int width;
  } cases[] = {
      {"dwLength shorter than the record header", 0, 4, 4},
      {"dwLength beyond the table", 0, 4096, 4},
      {"unknown revision", 4, 0x0300, 2},
      {"unknown certificate type", 6, 0x0009, 2},
  };
  for (const Case& c : cases) {
    Bytes table = CertificateRecord(64);
    if (c.width == 4) {
      StoreU32(table.data() + c.at, c.value);
    } else {
      table[c.at] = static_cast<std::uint8_t>(c.value);
      table[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
    }
    EXPECT_FALSE(Find(AttachCertificateTable(unsignedProgram, table)).has_value()) << c.what;
  }
}

TEST(SignedProgram, UnsignedProgramsAndBarePackagesAreReadAsBefore) {
  const Bytes unsignedProgram = UnsignedInstaller();
  EXPECT_FALSE(Find(unsignedProgram).has_value());
  ASSERT_TRUE(ReadAppended(unsignedProgram).has_value());

  // A directory whose bytes overlap the package's own end: no signature, so the trailer is
  // still the last 96 bytes.
  Bytes overlapping = unsignedProgram;
  SetDirectory(overlapping, static_cast<std::uint32_t>(overlapping.size() - 48), 48);
  EXPECT_FALSE(Find(overlapping).has_value());
  EXPECT_TRUE(ReadAppended(overlapping).has_value());

  // A package without a stub (the resource form's bytes) is no PE image at all.
  const Bytes bare = BuildAppendedPackage({{1, PatternBytes(100)}}, 0, SampleParts());
  EXPECT_FALSE(Find(bare).has_value());
  EXPECT_TRUE(ReadAppended(bare).has_value());

  // Headers cut short, or with fewer than five data directories.
  Bytes truncated(unsignedProgram.begin(), unsignedProgram.begin() + 0x90);
  EXPECT_FALSE(Find(truncated).has_value());
  Bytes fewDirectories = AttachCertificateTable(unsignedProgram, CertificateRecord(40));
  StoreU32(fewDirectories.data() + DirectoryOffset(fewDirectories, 0) - 4, 4);  // NumberOfRvaAndSizes
  EXPECT_FALSE(Find(fewDirectories).has_value());
}

TEST(SignedProgram, PrefixSourceRefusesReadsBeyondItsEnd) {
  const Bytes bytes = PatternBytes(64);
  PrefixSource prefix(std::make_unique<MemorySource>(ByteView(bytes)), 32);
  std::uint8_t out[8];
  EXPECT_EQ(prefix.Size(), 32u);
  prefix.ReadAt(24, out, 8);
  EXPECT_EQ(out[0], bytes[24]);
  EXPECT_THROW(prefix.ReadAt(28, out, 8), FormatError);
  EXPECT_THROW(PrefixSource(std::make_unique<MemorySource>(ByteView(bytes)), 65), FormatError);
}

TEST(PeCheckSum, SumsWordsWithCarryAndSkipsTheCheckSumField) {
  struct Case {
    Bytes image;
    std::uint64_t checkSumOffset;
    std::uint32_t expected;
  } cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0x05}, 100, 0x0201 + 0x0403 + 0x0005 + 5},  // odd length: last byte alone
      {{0x01, 0x02, 0x03, 0x04, 0x05}, 0, 0x0005 + 5},                      // field counted as zero
      {{0xFF, 0xFF, 0x02, 0x00}, 100, 0x0002 + 4},                          // carry folded back in
  };
  for (const Case& c : cases) EXPECT_EQ(PeCheckSum(ByteView(c.image), c.checkSumOffset), c.expected);
}
