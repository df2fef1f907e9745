#include "InstallerResources.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "GbkConversion.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"

namespace pkgtool {

namespace {

constexpr std::size_t kIconHeaderSize = 6;
constexpr std::size_t kIconEntrySize = 16;
constexpr std::uint32_t kBitmapHeaderSize = 40;  // an icon image is a BITMAPINFOHEADER ... or a PNG
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint16_t kVersionResourceName = 1;
constexpr std::uint16_t kIconGroupName = 1;
constexpr const char* kStringTableKey = "080404b0";  // Chinese (PRC), strings in UTF-16 (1200)
constexpr std::uint16_t kTranslationCodePage = 1200;

std::uint16_t Load16(const format::Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void Append16(format::Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append32(format::Bytes& out, std::uint32_t value) {
  Append16(out, static_cast<std::uint16_t>(value));
  Append16(out, static_cast<std::uint16_t>(value >> 16));
}

// UTF-16 code units of UTF-8 text, which the manifest reader and GbkToUtf8 have already checked.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

void AppendText(format::Bytes& out, const std::u16string& text) {
  for (char16_t c : text) Append16(out, static_cast<std::uint16_t>(c));
  Append16(out, 0);
}

void PadTo4(format::Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// One node of a version resource: wLength (2), wValueLength (2), wType (2: 1 text, 0 binary),
// the key in UTF-16 with its terminator, padding to 4 bytes, the value, then the children, each
// starting on a 4-byte boundary. wLength counts everything but the padding after the last part.
format::Bytes VersionBlock(const std::string& key, std::uint16_t type, const format::Bytes& value,
                           std::uint16_t valueLength, const std::vector<format::Bytes>& children) {
  format::Bytes block;
  Append16(block, 0);
  Append16(block, valueLength);
  Append16(block, type);
  AppendText(block, Utf16(key));
  if (!value.empty()) {
    PadTo4(block);
    block.insert(block.end(), value.begin(), value.end());
  }
  for (const format::Bytes& child : children) {
    PadTo4(block);
    block.insert(block.end(), child.begin(), child.end());
  }
  if (block.size() > 0xFFFF) throw format::FormatError("version information: the texts are too long");
  block[0] = static_cast<std::uint8_t>(block.size());
  block[1] = static_cast<std::uint8_t>(block.size() >> 8);
  return block;
}

format::Bytes StringEntry(const std::string& key, const std::string& utf8) {
  format::Bytes value;
  const std::u16string text = Utf16(utf8);
  AppendText(value, text);
  return VersionBlock(key, 1, value, static_cast<std::uint16_t>(text.size() + 1), {});
}

// The first run of up to four dot-separated numbers in `text`, as the two 32-bit halves of a
// fixed version (major.minor in the high half, build.revision in the low).
std::pair<std::uint32_t, std::uint32_t> NumericVersion(const std::string& text, const char* field) {
  std::uint32_t parts[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  for (int part = 0; part < 4 && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++part) {
    std::uint64_t number = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number = number * 10 + static_cast<std::uint64_t>(text[i++] - '0');
      if (number > 0xFFFF) {
        throw format::FormatError(std::string("version information: ") + field + " \"" + text +
                                  "\" has a part larger than 65535, the most a version number part can hold");
      }
    }
    parts[part] = static_cast<std::uint32_t>(number);
    if (i + 1 < text.size() && text[i] == '.' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      ++i;
    } else {
      break;
    }
  }
  return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

std::string Setting(const format::SettingsBlock& settings, const std::string& utf8Key) {
  const std::string key = Utf8ToGbk(utf8Key);
  for (const format::TCOMPILE_INFO_DATA& info : settings.Infos) {
    if (info.Section.empty() && info.Key == key) return GbkToUtf8(info.Value);
  }
  return {};
}

std::string Utf8Of(const std::optional<std::string>& gbk, const std::string& fallback) {
  return gbk ? GbkToUtf8(*gbk) : fallback;
}

}  // namespace

void CheckIconFile(const format::Bytes& ico) {
  if (ico.size() < kIconHeaderSize || Load16(ico, 0) != 0 || Load16(ico, 2) != 1) {
    throw IconError(ico.size() >= 4 && Load16(ico, 0) == 0 && Load16(ico, 2) == 2
                        ? "a cursor file, not an icon file"
                        : "not an icon file (it does not start with an icon directory: 0, 1, count)");
  }
  const std::size_t count = Load16(ico, 4);
  if (count == 0) throw IconError("an icon file without images");
  const std::size_t imagesFrom = kIconHeaderSize + kIconEntrySize * count;
  if (imagesFrom > ico.size()) {
    throw IconError("its directory names " + std::to_string(count) + " images but the file ends before their entries");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kIconHeaderSize + kIconEntrySize * i;
    const std::uint32_t size = format::LoadU32(ico.data() + entry + 8);
    const std::uint32_t offset = format::LoadU32(ico.data() + entry + 12);
    const std::string which = "image " + std::to_string(i + 1);
    if (size < 8 || offset < imagesFrom || offset > ico.size() || size > ico.size() - offset) {
      throw IconError(which + " (offset " + std::to_string(offset) + ", " + std::to_string(size) +
                      " bytes) does not lie inside the file");
    }
    const bool bitmap = format::LoadU32(ico.data() + offset) == kBitmapHeaderSize;
    const bool png = std::memcmp(ico.data() + offset, kPngSignature, sizeof kPngSignature) == 0;
    if (!bitmap && !png) throw IconError(which + " is neither a bitmap nor a PNG image");
  }
}

VersionStrings ResolveVersionStrings(const InstallerInfo& info, const format::SettingsBlock& settings) {
  VersionStrings strings;
  strings.ProductName = Utf8Of(info.ProductName, Setting(settings, "产品名称"));
  strings.ProductVersion = Utf8Of(info.ProductVersion, Setting(settings, "产品版本号"));
  strings.FileVersion = Utf8Of(info.FileVersion, strings.ProductVersion);
  strings.CompanyName = Utf8Of(info.CompanyName, Setting(settings, "作者名称"));
  strings.FileDescription =
      Utf8Of(info.FileDescription, strings.ProductName.empty() ? "安装程序" : strings.ProductName + " 安装程序");
  strings.LegalCopyright = Utf8Of(info.LegalCopyright, "");
  return strings;
}

format::Bytes BuildVersionResource(const VersionStrings& strings) {
  const auto file = NumericVersion(strings.FileVersion, "FileVersion");
  const auto product = NumericVersion(strings.ProductVersion, "ProductVersion");
  format::Bytes fixed;  // VS_FIXEDFILEINFO, 52 bytes
  Append32(fixed, 0xFEEF04BD);  // dwSignature
  Append32(fixed, 0x00010000);  // dwStrucVersion
  Append32(fixed, file.first);
  Append32(fixed, file.second);
  Append32(fixed, product.first);
  Append32(fixed, product.second);
  Append32(fixed, 0x3F);        // dwFileFlagsMask
  Append32(fixed, 0);           // dwFileFlags
  Append32(fixed, 0x00040004);  // dwFileOS: VOS_NT_WINDOWS32
  Append32(fixed, 1);           // dwFileType: VFT_APP
  Append32(fixed, 0);           // dwFileSubtype
  Append32(fixed, 0);           // dwFileDateMS
  Append32(fixed, 0);           // dwFileDateLS

  std::vector<format::Bytes> entries;
  const std::pair<const char*, const std::string*> fields[] = {
      {"CompanyName", &strings.CompanyName},       {"FileDescription", &strings.FileDescription},
      {"FileVersion", &strings.FileVersion},       {"LegalCopyright", &strings.LegalCopyright},
      {"ProductName", &strings.ProductName},       {"ProductVersion", &strings.ProductVersion},
  };
  for (const auto& [key, value] : fields) {
    if (!value->empty()) entries.push_back(StringEntry(key, *value));
  }
  const format::Bytes table = VersionBlock(kStringTableKey, 1, {}, 0, entries);
  const format::Bytes stringInfo = VersionBlock("StringFileInfo", 1, {}, 0, {table});
  format::Bytes translation;
  Append16(translation, kChineseLanguage);
  Append16(translation, kTranslationCodePage);
  const format::Bytes var = VersionBlock("Translation", 0, translation, 4, {});
  const format::Bytes varInfo = VersionBlock("VarFileInfo", 1, {}, 0, {var});
  return VersionBlock("VS_VERSION_INFO", 0, fixed, static_cast<std::uint16_t>(fixed.size()), {stringInfo, varInfo});
}

void ApplyInstallerInfo(ResourceTable& resources, const InstallerInfo& info, const format::SettingsBlock& settings) {
  Resource version;
  version.Type = ResourceId::Numbered(kVersionType);
  version.Name = ResourceId::Numbered(kVersionResourceName);
  version.Language = kChineseLanguage;
  version.Data = BuildVersionResource(ResolveVersionStrings(info, settings));
  resources.RemoveType(version.Type);
  resources.Put(std::move(version));
  if (!info.Icon) return;

  const format::Bytes& ico = info.IconFile;
  CheckIconFile(ico);
  resources.RemoveType(ResourceId::Numbered(kIconType));
  resources.RemoveType(ResourceId::Numbered(kIconGroupType));
  Resource group;
  group.Type = ResourceId::Numbered(kIconGroupType);
  group.Name = ResourceId::Numbered(kIconGroupName);
  group.Data.assign(ico.begin(), ico.begin() + kIconHeaderSize);
  const std::size_t count = Load16(ico, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kIconHeaderSize + kIconEntrySize * i;
    const std::uint32_t size = format::LoadU32(ico.data() + entry + 8);
    const std::uint32_t offset = format::LoadU32(ico.data() + entry + 12);
    const auto number = static_cast<std::uint16_t>(i + 1);
    Resource image;
    image.Type = ResourceId::Numbered(kIconType);
    image.Name = ResourceId::Numbered(number);
    image.Data.assign(ico.begin() + offset, ico.begin() + offset + size);
    resources.Put(std::move(image));
    group.Data.insert(group.Data.end(), ico.begin() + static_cast<std::ptrdiff_t>(entry),
                      ico.begin() + static_cast<std::ptrdiff_t>(entry + 12));
    Append16(group.Data, number);
  }
  resources.Put(std::move(group));
}

}  // namespace pkgtool
