// pkgtool's resource editor: the resource tree laid out byte for byte, and the stub image
// rewritten with its resource section rebuilt, the relocations moved behind it and the headers
// updated; stubs it cannot rewrite are refused with the reason.

#include <gtest/gtest.h>

#include <string>

#include "PeResources.h"
#include "PeTestSupport.h"
#include "StubResources.h"
#include "format/ByteSource.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PeHeaders.h"

using namespace pkgtool;
using format::Bytes;
using format::LoadU32;

namespace {

// BuildPeImage sets the sections a page apart from 0x1000, so a .text of 0x400 bytes takes the
// first page and the second section lands here. Stub() builds its tree for this address; another
// section in front, or a .text larger than a page, would need a new value.
constexpr std::uint32_t kResourceRva = 0x2000;

// Little-endian. Both bytes become int before the shift, so nothing is lost. There is no bounds
// check: at + 1 has to lie inside bytes.
std::uint16_t U16(const Bytes& bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }

Resource Manifest() {
  Resource manifest;
  manifest.Type = ResourceId::Numbered(kManifestType);
  manifest.Name = ResourceId::Numbered(1);
  manifest.Language = 0x0409;
  manifest.Data = Bytes{'<', 'a', 's', 's', 'e', 'm', 'b', 'l', 'y', '/', '>'};
  return manifest;
}

// A stub as our linker lays it out: code, resources (a manifest), relocations last.
Bytes Stub() {
  // Each section is given as name, raw size and virtual size. With the headers filling the first
  // 0x400 bytes, .text lies at 0x400 of the file, .rsrc at 0x800 and .reloc at 0xA00.
  Bytes image = format_test::BuildPeImage({{".text", 0x400, 0x400}, {".rsrc", 0x200, 0x100}, {".reloc", 0x200, 0x30}});
  ResourceTable table;
  table.Put(Manifest());
  const Bytes tree = BuildResourceTree(table, kResourceRva);
  // The tree has to fit the 0x200 raw bytes of .rsrc, or the copy runs into .reloc. Three
  // directories of 24 bytes, a data entry of 16 and 11 bytes of manifest make 99.
  std::copy(tree.begin(), tree.end(), image.begin() + 0x800);
  const std::size_t resources = format_test::DirectoryOffset(image, format::kResourceDirectory);
  format::StoreU32(image.data() + resources, kResourceRva);
  format::StoreU32(image.data() + resources + 4, static_cast<std::uint32_t>(tree.size()));
  const std::size_t relocations = format_test::DirectoryOffset(image, 5);
  // The directory starts 0x10 into .reloc and its 0x20 bytes end at the section's 0x30, so a test
  // can tell a kept offset from a directory reset to the start of the section.
  format::StoreU32(image.data() + relocations, 0x3000 + 0x10);
  format::StoreU32(image.data() + relocations + 4, 0x20);
  return image;
}

format::PeHeaders Headers(const Bytes& image) {
  // The braces matter: with parentheses this line would declare a function that takes a ByteView
  // named image.
  format::MemorySource source{format::ByteView(image)};
  return format::ReadPeHeaders(source);
}

// Gives "" when the image is accepted; as no expected message is empty, the search for it then
// fails. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const Bytes& image, const ResourceTable& table) {
  try {
    WriteImageResources(image, table);
  } catch (const format::FormatError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

// Follows the levels type, name and language by hand before ParseResourceTree reads the same
// bytes, so a mistake shared by writer and parser would still show. A directory is a 16-byte
// header, with the number of named entries at 12 and of numbered ones at 14, then entries of 8
// bytes: name or number first, offset at +4.
TEST(ResourceTree, LaysOutDirectoriesNamesAndDataAsWindowsReadsThem) {
  ResourceTable table;
  table.Put(Manifest());
  AddMediaResource(table, Bytes{1, 2, 3});
  const Bytes tree = BuildResourceTree(table, kResourceRva);

  // Root: one named type (RCDATA) before one numbered type (24).
  EXPECT_EQ(U16(tree, 12), 1);
  EXPECT_EQ(U16(tree, 14), 1);
  // The high bit marks the offset of a string, counted from the start of the tree. Without it the
  // field is a plain number, like the 24 in the second entry.
  const std::uint32_t firstName = LoadU32(tree.data() + 16);
  ASSERT_NE(firstName & 0x80000000u, 0u);
  const std::size_t nameAt = firstName & 0x7FFFFFFFu;
  // A name is a 16-bit length followed by that many UTF-16 units without a terminator, so
  // character i sits at nameAt + 2 + 2 * i.
  ASSERT_EQ(U16(tree, nameAt), 6);
  std::string name;
  for (int i = 0; i < 6; ++i) name.push_back(static_cast<char>(U16(tree, nameAt + 2 + 2 * i)));
  EXPECT_EQ(name, "RCDATA");
  EXPECT_EQ(LoadU32(tree.data() + 24), 24u);
  EXPECT_NE(LoadU32(tree.data() + 20) & 0x80000000u, 0u);  // a subdirectory

  // Down to the data entry of MEDIA: an RVA inside the section, its size, the bytes there.
  const std::size_t names = LoadU32(tree.data() + 20) & 0x7FFFFFFFu;
  EXPECT_EQ(U16(tree, names + 12), 1);
  const std::size_t languages = LoadU32(tree.data() + names + 20) & 0x7FFFFFFFu;
  EXPECT_EQ(LoadU32(tree.data() + languages + 16), 0u);  // neutral language
  // No mask here: this level leads to a data entry, and the offset of one has the high bit clear.
  const std::size_t data = LoadU32(tree.data() + languages + 20);
  const std::uint32_t rva = LoadU32(tree.data() + data);
  EXPECT_EQ(LoadU32(tree.data() + data + 4), 3u);
  EXPECT_EQ(rva % 8, 0u);
  // Unlike the offsets above, the data entry holds an image address, so the section's own address
  // comes off before it can index the tree.
  EXPECT_EQ(tree[rva - kResourceRva + 2], 3);

  const ResourceTable back = ParseResourceTree(format::ByteView(tree), kResourceRva, kResourceRva);
  ASSERT_EQ(back.Entries().size(), 2u);
  // The tree spells the type RCDATA; the lookup has to match names regardless of case.
  const Resource* media = back.Find(ResourceId::Named("rcdata"), ResourceId::Named("Media"));
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->Data, (Bytes{1, 2, 3}));
}

TEST(ResourceTree, DamagedTreesAreRejected) {
  ResourceTable table;
  table.Put(Manifest());
  const Bytes good = BuildResourceTree(table, kResourceRva);
  // With the manifest alone, the root's one entry is at 16 and its offset field at 20. There 0x10
  // lacks the high bit and so claims a data entry right under the root, while 0x80000000 leads
  // back to offset 0, which a parser without a check would follow for ever. 0xFFFF at 12 claims
  // 65535 named entries, over 500,000 bytes, and clears the numbered count at 14.
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } cases[] = {
      {"subdirectory offset outside the section", 20, 0x80000000u | 0x7000},
      {"directory pointing at itself", 20, 0x80000000u},
      {"data entry where a subdirectory belongs", 20, 0x10},
      {"entry count beyond the section", 12, 0xFFFF},
  };
  for (const Case& c : cases) {
    Bytes damaged = good;
    format::StoreU32(damaged.data() + c.at, c.value);
    EXPECT_THROW(ParseResourceTree(format::ByteView(damaged), kResourceRva, kResourceRva), format::FormatError) << c.what;
  }
  // Even an intact tree fails when its addresses do not fit: the manifest's data address was built
  // from 0x2000 and lies below 0x3000.
  EXPECT_THROW(ParseResourceTree(format::ByteView(good), kResourceRva, kResourceRva + 0x1000), format::FormatError);
}

TEST(StubResources, RebuildsTheResourceSectionAndMovesTheRelocationsBehindIt) {
  const Bytes stub = Stub();
  // Starts from what the stub holds, since the section is rebuilt from the table: an empty one
  // would lose the manifest.
  ResourceTable table = ReadImageResources(stub);
  ASSERT_EQ(table.Entries().size(), 1u);
  // 5000 bytes exceed both the 0x200 raw bytes of the old section and one page of memory, so
  // .reloc has to move in the file and in the image, from 0x3000 to 0x4000, and its directory from
  // 0x3010 to 0x4010.
  const Bytes package(5000, 0xA5);
  AddMediaResource(table, package);
  const Bytes result = WriteImageResources(stub, table);

  const format::PeHeaders before = Headers(stub);
  const format::PeHeaders after = Headers(result);
  ASSERT_EQ(after.Sections.size(), 3u);
  const format::PeSection& resources = after.Sections[1];
  const format::PeSection& relocations = after.Sections[2];
  EXPECT_EQ(resources.Name, ".rsrc");
  EXPECT_EQ(resources.VirtualAddress, kResourceRva);
  EXPECT_EQ(resources.PointerToRawData, before.Sections[1].PointerToRawData);
  EXPECT_GE(resources.VirtualSize, package.size());
  EXPECT_EQ(resources.SizeOfRawData % 0x200, 0u);
  EXPECT_EQ(relocations.Name, ".reloc");
  EXPECT_EQ(relocations.VirtualAddress % 0x1000, 0u);
  EXPECT_GE(relocations.VirtualAddress, resources.VirtualAddress + resources.VirtualSize);
  EXPECT_EQ(relocations.PointerToRawData, resources.PointerToRawData + resources.SizeOfRawData);
  EXPECT_EQ(relocations.VirtualSize, before.Sections[2].VirtualSize);
  // The relocation bytes moved unchanged; the directory keeps its place inside them.
  EXPECT_TRUE(std::equal(stub.begin() + before.Sections[2].PointerToRawData, stub.end(),
                         result.begin() + relocations.PointerToRawData));
  EXPECT_EQ(after.Directory(5).VirtualAddress, relocations.VirtualAddress + 0x10);
  EXPECT_EQ(after.Directory(5).Size, 0x20u);
  EXPECT_EQ(after.Directory(format::kResourceDirectory).VirtualAddress, kResourceRva);
  EXPECT_EQ(after.Directory(format::kResourceDirectory).Size, resources.VirtualSize);
  // The 0x30 bytes of .reloc, the last section, round up to one page.
  EXPECT_EQ(after.SizeOfImage, relocations.VirtualAddress + 0x1000);
  EXPECT_EQ(result.size(), relocations.PointerToRawData + relocations.SizeOfRawData);
  // The code is untouched and the checksum is the image's.
  EXPECT_TRUE(std::equal(stub.begin() + 0x400, stub.begin() + 0x800, result.begin() + 0x400));
  EXPECT_NE(after.CheckSum, 0u);
  // The field's own offset goes in because the sum leaves that field out; counting the stored
  // value would change the result.
  EXPECT_EQ(after.CheckSum, format::PeCheckSum(format::ByteView(result), after.CheckSumOffset()));

  const ResourceTable back = ReadImageResources(result);
  EXPECT_EQ(back.Entries().size(), 2u);
  ASSERT_NE(back.Find(ResourceId::Numbered(kManifestType), ResourceId::Numbered(1)), nullptr);
  format::MemorySource source{format::ByteView(result)};
  EXPECT_EQ(ReadMediaResource(source), package);

  // A second run replaces the package instead of adding another.
  ResourceTable again = ReadImageResources(result);
  AddMediaResource(again, Bytes{9});
  const Bytes rewritten = WriteImageResources(result, again);
  format::MemorySource replaced{format::ByteView(rewritten)};
  EXPECT_EQ(ReadMediaResource(replaced), Bytes{9});
}

TEST(StubResources, AStubWithoutResourcesGetsASectionBeforeItsRelocations) {
  Bytes stub = format_test::BuildPeImage({{".text", 0x400, 0x400}, {".reloc", 0x200, 0x30}});
  const std::size_t relocations = format_test::DirectoryOffset(stub, 5);
  // The relocations start at the very address the new .rsrc must take, so both the section and its
  // directory have to move up.
  format::StoreU32(stub.data() + relocations, 0x2000);
  format::StoreU32(stub.data() + relocations + 4, 0x30);
  ResourceTable table;
  AddMediaResource(table, Bytes(100, 1));
  const Bytes result = WriteImageResources(stub, table);
  const format::PeHeaders after = Headers(result);
  ASSERT_EQ(after.Sections.size(), 3u);
  EXPECT_EQ(after.Sections[1].Name, ".rsrc");
  EXPECT_EQ(after.Sections[1].VirtualAddress, 0x2000u);
  EXPECT_EQ(after.Sections[2].Name, ".reloc");
  EXPECT_EQ(after.Directory(5).VirtualAddress, after.Sections[2].VirtualAddress);
  format::MemorySource source{format::ByteView(result)};
  EXPECT_EQ(ReadMediaResource(source), Bytes(100, 1));
}

TEST(StubResources, StubsThatCannotBeRewrittenAreRefusedWithTheReason) {
  ResourceTable table;
  AddMediaResource(table, Bytes{1});
  Bytes withData = Stub();
  withData.insert(withData.end(), 96, 0);
  Bytes signedStub = format_test::AttachCertificateTable(Stub(), format_test::CertificateRecord(40));
  Bytes codeAfterResources = format_test::BuildPeImage({{".rsrc", 0x200, 0x100}, {".text", 0x200, 0x100}});
  format::StoreU32(codeAfterResources.data() + format_test::DirectoryOffset(codeAfterResources, 2), 0x1000);
  Bytes cutShort = Stub();
  // The header of .reloc still claims 0x200 raw bytes, half of which are now gone.
  cutShort.resize(cutShort.size() - 0x100);
  Bytes hugeAlignment = Stub();
  // The PE header starts at 0x80; 4 bytes of signature and 20 of file header follow, then the
  // field is 36 into the optional header. The value is a power of two, so a test for that alone
  // would let it through.
  format::StoreU32(hugeAlignment.data() + 0x80 + 24 + 36, 0x80000000u);  // FileAlignment
  struct Case {
    const char* what;
    Bytes image;
    const char* message;
  } cases[] = {
      {"sections beyond the end of the file", cutShort, "beyond the end of the file"},
      {"an alignment no PE image has", hugeAlignment, "FileAlignment 2147483648"},
      {"data behind the image", withData, "bytes behind its program image"},
      {"code-signed", signedStub, "code-signed"},
      {"a section behind the resources", codeAfterResources, "followed by section \".text\""},
      {"not a program", Bytes(300, 'x'), "MZ"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(ErrorOf(c.image, table).find(c.message), std::string::npos) << c.what << ": " << ErrorOf(c.image, table);
  }
}
