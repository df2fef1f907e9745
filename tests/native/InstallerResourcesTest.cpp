// The installer's icon and version information: the icon file checked and split into icon
// resources and their group, the version resource laid out as Windows reads it, defaults from
// the package's settings, and the manifest's "Installer" object with its errors.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "GbkConversion.h"
#include "InstallerResources.h"
#include "Manifest.h"
#include "PkgtoolTestSupport.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"

using namespace pkgtool;
using format::Bytes;
using format::LoadU32;
using nlohmann::json;

namespace {

std::uint16_t U16(const Bytes& bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }

void Put16(Bytes& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& bytes, std::uint32_t value) {
  Put16(bytes, static_cast<std::uint16_t>(value));
  Put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// An icon file with one bitmap image per size (a BITMAPINFOHEADER and a few stand-in bytes).
Bytes IconFile(const std::vector<std::uint8_t>& sizes) {
  Bytes ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, static_cast<std::uint16_t>(sizes.size()));
  std::vector<Bytes> images;
  for (std::uint8_t size : sizes) {
    Bytes image;
    Put32(image, 40);
    Put32(image, size);
    Put32(image, size * 2u);
    image.resize(40 + size, size);
    images.push_back(image);
  }
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    ico.push_back(sizes[i]);
    ico.push_back(sizes[i]);
    ico.push_back(0);
    ico.push_back(0);
    Put16(ico, 1);
    Put16(ico, 32);
    Put32(ico, static_cast<std::uint32_t>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

std::string IconProblem(const Bytes& ico) {
  try {
    CheckIconFile(ico);
  } catch (const IconError& error) {
    return error.what();
  }
  return "(accepted)";
}

// The UTF-16 text at `at` up to its terminator, as ASCII/UTF-8 for the ASCII keys.
std::string AsciiAt(const Bytes& bytes, std::size_t at) {
  std::string text;
  for (; U16(bytes, at) != 0; at += 2) text.push_back(static_cast<char>(U16(bytes, at)));
  return text;
}

// The value of String entry `key` in a version resource, as UTF-16 code units.
std::u16string VersionString(const Bytes& resource, const std::string& key) {
  std::u16string pattern;
  for (char c : key) pattern.push_back(static_cast<char16_t>(c));
  for (std::size_t at = 0; at + 6 + 2 * key.size() < resource.size(); at += 2) {
    if (AsciiAt(resource, at + 6) != key) continue;
    const std::size_t valueLength = U16(resource, at + 2);
    std::size_t value = (at + 6 + 2 * (key.size() + 1) + 3) / 4 * 4;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < valueLength; ++i) text.push_back(static_cast<char16_t>(U16(resource, value + 2 * i)));
    return text;
  }
  return u"(missing)";
}

format::SettingsBlock Settings(const std::string& name, const std::string& version, const std::string& author) {
  format::SettingsBlock settings;
  settings.Infos.push_back({"", Utf8ToGbk("产品名称"), Utf8ToGbk(name), 0});
  settings.Infos.push_back({"", Utf8ToGbk("产品版本号"), Utf8ToGbk(version), 0});
  settings.Infos.push_back({"", Utf8ToGbk("作者名称"), Utf8ToGbk(author), 0});
  return settings;
}

}  // namespace

TEST(InstallerIcon, EveryImageBecomesAnIconResourceListedInTheGroup) {
  const Bytes ico = IconFile({16, 32, 48});
  InstallerInfo info;
  info.Icon = "app.ico";
  info.IconFile = ico;
  ResourceTable resources;
  ApplyInstallerInfo(resources, info, format::SettingsBlock{});

  const Resource* group = resources.Find(ResourceId::Numbered(kIconGroupType), ResourceId::Numbered(1));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Data.size(), 6u + 3 * 14);
  EXPECT_EQ(U16(group->Data, 2), 1);  // type: icon
  EXPECT_EQ(U16(group->Data, 4), 3);
  for (std::uint16_t i = 0; i < 3; ++i) {
    const std::size_t entry = 6 + 14u * i;
    const std::size_t source = 6 + 16u * i;
    // Width, height, colours, planes, bit count and size as in the file; then the image's number.
    EXPECT_TRUE(std::equal(ico.begin() + source, ico.begin() + source + 12, group->Data.begin() + entry));
    EXPECT_EQ(U16(group->Data, entry + 12), i + 1);
    const Resource* image = resources.Find(ResourceId::Numbered(kIconType), ResourceId::Numbered(i + 1));
    ASSERT_NE(image, nullptr);
    const std::uint32_t offset = LoadU32(ico.data() + source + 12);
    EXPECT_EQ(image->Data, Bytes(ico.begin() + offset, ico.begin() + offset + LoadU32(ico.data() + source + 8)));
  }
}

TEST(InstallerIcon, FilesThatAreNoIconsAreRefusedWithTheReason) {
  Bytes cursor = IconFile({32});
  cursor[2] = 2;
  Bytes noImages = IconFile({});
  Bytes cutShort = IconFile({16, 32});
  cutShort.resize(30);
  Bytes outside = IconFile({16});
  format::StoreU32(outside.data() + 6 + 12, 5000);
  Bytes notAnImage = IconFile({16});
  format::StoreU32(notAnImage.data() + 6 + 16, 0x12345678);
  const std::string text = "<html>not an icon</html>";
  const struct {
    const char* what;
    Bytes ico;
    const char* message;
  } cases[] = {
      {"a text file", Bytes(text.begin(), text.end()), "not an icon file"},
      {"too short for a header", Bytes{0, 0, 1}, "not an icon file"},
      {"a cursor", cursor, "a cursor file"},
      {"no images", noImages, "without images"},
      {"directory cut short", cutShort, "the file ends before their entries"},
      {"image outside the file", outside, "image 1 (offset 5000"},
      {"image that is neither bitmap nor PNG", notAnImage, "neither a bitmap nor a PNG"},
  };
  for (const auto& c : cases) EXPECT_NE(IconProblem(c.ico).find(c.message), std::string::npos) << c.what << ": " << IconProblem(c.ico);
  EXPECT_EQ(IconProblem(IconFile({16, 32, 48})), "(accepted)");
}

TEST(InstallerVersion, LaysOutTheVersionResourceAsWindowsReadsIt) {
  VersionStrings strings;
  strings.FileVersion = "2.3.4.5";
  strings.ProductVersion = "V2.3 正式版";
  strings.ProductName = "示例记事本";
  strings.CompanyName = "示例软件工作室";
  strings.FileDescription = "示例记事本 安装程序";
  const Bytes resource = BuildVersionResource(strings);

  EXPECT_EQ(U16(resource, 0), resource.size());
  EXPECT_EQ(U16(resource, 2), 52);  // VS_FIXEDFILEINFO
  EXPECT_EQ(U16(resource, 4), 0);
  EXPECT_EQ(AsciiAt(resource, 6), "VS_VERSION_INFO");
  const std::size_t fixed = 40;  // 6 + 32 bytes of key, padded to 4
  EXPECT_EQ(LoadU32(resource.data() + fixed), 0xFEEF04BDu);
  EXPECT_EQ(LoadU32(resource.data() + fixed + 8), 0x00020003u);   // file version 2.3
  EXPECT_EQ(LoadU32(resource.data() + fixed + 12), 0x00040005u);  // .4.5
  EXPECT_EQ(LoadU32(resource.data() + fixed + 16), 0x00020003u);  // product version 2.3
  EXPECT_EQ(LoadU32(resource.data() + fixed + 20), 0u);
  EXPECT_EQ(AsciiAt(resource, fixed + 52 + 6), "StringFileInfo");
  EXPECT_EQ(VersionString(resource, "ProductName"), u"示例记事本");
  EXPECT_EQ(VersionString(resource, "ProductVersion"), u"V2.3 正式版");
  EXPECT_EQ(VersionString(resource, "FileVersion"), u"2.3.4.5");
  EXPECT_EQ(VersionString(resource, "LegalCopyright"), u"(missing)");  // empty texts are left out
  // The translation: Chinese (PRC), UTF-16.
  const std::size_t translation = resource.size() - 4;
  EXPECT_EQ(U16(resource, translation), 0x0804);
  EXPECT_EQ(U16(resource, translation + 2), 1200);
}

TEST(InstallerVersion, NumbersComeFromTheFirstDottedRunOfTheText) {
  const struct {
    const char* text;
    std::uint32_t high, low;
  } cases[] = {
      {"1.2", 0x00010002, 0}, {"3", 0x00030000, 0}, {"版本 4.5.6.7.8", 0x00040005, 0x00060007},
      {"1.2.", 0x00010002, 0}, {"正式版", 0, 0}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    VersionStrings strings;
    strings.FileVersion = c.text;
    const Bytes resource = BuildVersionResource(strings);
    EXPECT_EQ(LoadU32(resource.data() + 48), c.high) << c.text;
    EXPECT_EQ(LoadU32(resource.data() + 52), c.low) << c.text;
  }
  VersionStrings tooLarge;
  tooLarge.ProductVersion = "1.70000";
  EXPECT_THROW(BuildVersionResource(tooLarge), format::FormatError);
}

TEST(InstallerVersion, DefaultsComeFromTheSettingsAndTheManifestOverridesThem) {
  const format::SettingsBlock settings = Settings("记事本", "1.5", "工作室");
  const VersionStrings defaults = ResolveVersionStrings(InstallerInfo{}, settings);
  EXPECT_EQ(defaults.ProductName, "记事本");
  EXPECT_EQ(defaults.ProductVersion, "1.5");
  EXPECT_EQ(defaults.FileVersion, "1.5");
  EXPECT_EQ(defaults.CompanyName, "工作室");
  EXPECT_EQ(defaults.FileDescription, "记事本 安装程序");
  EXPECT_EQ(defaults.LegalCopyright, "");

  InstallerInfo info;
  info.ProductName = Utf8ToGbk("另一个名字");
  info.FileVersion = "9.9.9.9";
  info.LegalCopyright = Utf8ToGbk("版权所有");
  const VersionStrings given = ResolveVersionStrings(info, settings);
  EXPECT_EQ(given.ProductName, "另一个名字");
  EXPECT_EQ(given.FileDescription, "另一个名字 安装程序");
  EXPECT_EQ(given.FileVersion, "9.9.9.9");
  EXPECT_EQ(given.ProductVersion, "1.5");
  EXPECT_EQ(given.LegalCopyright, "版权所有");
}

namespace {

std::string LoadWithInstaller(const json& installer, const Bytes& icon) {
  pkgtool_test::ScratchFolder folder;
  pkgtool_test::WriteFile(folder / "app.ico", icon);
  const json manifest = {{"UninstallKey", "K"}, {"Installer", installer}};
  pkgtool_test::WriteText(folder / "m.json", manifest.dump());
  try {
    const BuildManifest loaded = LoadManifest(folder / "m.json");
    return loaded.Installer && loaded.Installer->IconFile == icon ? "(accepted)" : "(icon not read)";
  } catch (const ManifestError& error) {
    return error.what();
  }
}

}  // namespace

TEST(InstallerManifest, TheInstallerObjectIsCheckedWhenTheManifestIsLoaded) {
  const Bytes icon = IconFile({16, 32});
  const std::string text = "GIF89a";
  const struct {
    const char* what;
    json installer;
    Bytes icon;
    const char* message;
  } cases[] = {
      {"a good one", {{"Icon", "app.ico"}, {"ProductName", "名字"}, {"FileVersion", "1.0"}}, icon, "(accepted)"},
      {"icon that is not an icon", {{"Icon", "app.ico"}}, Bytes(text.begin(), text.end()),
       "/Installer/Icon: "},
      {"missing icon file", {{"Icon", "gone.ico"}}, icon, "/Installer/Icon: the icon file"},
      {"text without GBK form", {{"Icon", "app.ico"}, {"CompanyName", "Caf\xC3\xA9 \xC2\xA9"}}, icon,
       "/Installer/CompanyName: the character"},
      {"version part too large", {{"Icon", "app.ico"}, {"FileVersion", "1.99999"}}, icon,
       "/Installer: version information: FileVersion"},
      {"unknown field", {{"Icon", "app.ico"}, {"Version", "1"}}, icon, "/Installer/Version: unknown field"},
  };
  for (const auto& c : cases) {
    const std::string result = LoadWithInstaller(c.installer, c.icon);
    EXPECT_NE(result.find(c.message), std::string::npos) << c.what << ": " << result;
  }
}
