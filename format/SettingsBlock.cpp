#include "format/SettingsBlock.h"

#include <algorithm>
#include <string>

#include "format/FormatError.h"
#include "format/LittleEndian.h"

namespace format {

namespace {

// Smallest stored size of each record (all strings empty): bounds how many can fit.
constexpr std::uint64_t kMinInfoSize = 3 * 4 + 1;
constexpr std::uint64_t kMinFileSize = 4 + 3 * 4 + 8 + 8 + 1 + 2;
constexpr std::uint64_t kMinRegSize = 4 * 4 + 1;
constexpr std::uint64_t kMinShortcutSize = 6 * 4 + 1;
constexpr std::uint64_t kMinComponentSize = 7 * 4 + 1 + 4;

// Positions `in` at a section and checks, before anything is allocated, that `count` records
// of at least `minSize` bytes can fit the bytes that follow.
void EnterSection(ByteReader& in, const char* section, const char* countField, const char* offsetField,
                  std::uint32_t count, std::uint32_t offset, std::uint64_t minSize) {
  in.SetContext(std::string("settings head"));
  in.Seek(offset, offsetField);
  if (count * minSize > in.Remaining()) {
    in.Fail(countField, std::to_string(count) + " " + section + " entries cannot fit the " +
                            std::to_string(in.Remaining()) + " bytes after offset " + std::to_string(offset));
  }
}

void Within(ByteReader& in, const char* section, std::size_t index) {
  in.SetContext(std::string("settings block, ") + section + " entry " + std::to_string(index));
}

TCOMPILE_HEAD_DATA ReadHead(ByteReader& in) {
  if (in.Size() < kSettingsHeadSize) {
    in.Fail("size", "the block has " + std::to_string(in.Size()) + " bytes, fewer than the 836-byte head");
  }
  TCOMPILE_HEAD_DATA head;
  head.FormatVersion = in.U32("FormatVersion");
  head.Reserved = in.U32("Reserved");
  head.InfoCount = in.U32("InfoCount");
  head.InfoOffset = in.U32("InfoOffset");
  head.InfoBytes = in.U32("InfoBytes");
  head.FilesCount = in.U32("FilesCount");
  head.FilesOffset = in.U32("FilesOffset");
  head.FilesBytes = in.U32("FilesBytes");
  head.RegCount = in.U32("RegCount");
  head.RegOffset = in.U32("RegOffset");
  head.RegBytes = in.U32("RegBytes");
  head.ShortcutCount = in.U32("ShortcutCount");
  head.ShortcutOffset = in.U32("ShortcutOffset");
  head.ShortcutBytes = in.U32("ShortcutBytes");
  head.ComponentCount = in.U32("ComponentCount");
  head.ComponentOffset = in.U32("ComponentOffset");
  head.ComponentBytes = in.U32("ComponentBytes");
  head.Reserved1 = in.CountedField("Reserved1");
  head.Reserved2 = in.CountedField("Reserved2");
  head.UninstallKey = in.CountedField("UninstallKey");
  return head;
}

}  // namespace

SettingsBlock ParseSettingsBlock(ByteView bytes) {
  ByteReader in(bytes, "settings head");
  SettingsBlock settings;
  const TCOMPILE_HEAD_DATA& head = settings.Head = ReadHead(in);

  EnterSection(in, "settings", "InfoCount", "InfoOffset", head.InfoCount, head.InfoOffset, kMinInfoSize);
  settings.Infos.resize(head.InfoCount);
  for (std::size_t i = 0; i < settings.Infos.size(); ++i) {
    TCOMPILE_INFO_DATA& info = settings.Infos[i];
    Within(in, "settings", i);
    info.Section = in.String("Section");
    info.Key = in.String("Key");
    info.Value = in.String("Value");
    info.Kind = in.U8("Kind");
  }

  EnterSection(in, "file", "FilesCount", "FilesOffset", head.FilesCount, head.FilesOffset, kMinFileSize);
  settings.Files.resize(head.FilesCount);
  SharedTextPool folderTexts;
  for (std::size_t i = 0; i < settings.Files.size(); ++i) {
    TCOMPILE_FILE_DATA& file = settings.Files[i];
    Within(in, "file", i);
    file.FileNo = in.U32("FileNo");
    file.FileName = in.String("FileName");
    file.DestDir = folderTexts.Get(in.StringView("DestDir"));
    file.OSVersions = folderTexts.Get(in.StringView("OSVersions"));
    file.FileSize = in.I64("FileSize");
    file.FileDate = in.F64("FileDate");
    file.FileType = in.U8("FileType");
    file.Flags = in.U16("Flags");
  }

  EnterSection(in, "registry", "RegCount", "RegOffset", head.RegCount, head.RegOffset, kMinRegSize);
  settings.Regs.resize(head.RegCount);
  for (std::size_t i = 0; i < settings.Regs.size(); ++i) {
    TCOMPILE_REG_DATA& reg = settings.Regs[i];
    Within(in, "registry", i);
    reg.KeyPath = in.String("KeyPath");
    reg.ValueName = in.String("ValueName");
    reg.ValueData = in.String("ValueData");
    reg.Reserved = in.String("Reserved");
    reg.ValueType = in.U8("ValueType");
  }

  EnterSection(in, "shortcut", "ShortcutCount", "ShortcutOffset", head.ShortcutCount, head.ShortcutOffset,
               kMinShortcutSize);
  settings.Shortcuts.resize(head.ShortcutCount);
  for (std::size_t i = 0; i < settings.Shortcuts.size(); ++i) {
    TCOMPILE_SHOTCUT_DATA& shortcut = settings.Shortcuts[i];
    Within(in, "shortcut", i);
    shortcut.Location = in.String("Location");
    shortcut.Name = in.String("Name");
    shortcut.Target = in.String("Target");
    shortcut.Arguments = in.String("Arguments");
    shortcut.Description = in.String("Description");
    shortcut.IconFile = in.String("IconFile");
    shortcut.Kind = in.U8("Kind");
  }

  EnterSection(in, "component", "ComponentCount", "ComponentOffset", head.ComponentCount, head.ComponentOffset,
               kMinComponentSize);
  settings.Components.resize(head.ComponentCount);
  for (std::size_t i = 0; i < settings.Components.size(); ++i) {
    TCOMPILE_COMPONENT_DATA& component = settings.Components[i];
    Within(in, "component", i);
    component.Name = in.String("Name");
    component.Reserved1 = in.String("Reserved1");
    component.FileName = in.String("FileName");
    component.CheckKey = in.String("CheckKey");
    component.CheckValue = in.String("CheckValue");
    component.Reserved2 = in.String("Reserved2");
    component.Reserved3 = in.String("Reserved3");
    component.RunPhase = in.U8("RunPhase");
    component.Size = in.I32("Size");
  }
  return settings;
}

namespace {

// Writes one section with `writeRecord` and sets its count, offset and byte size.
template <typename Record, typename WriteRecord>
void WriteSection(ByteWriter& out, const std::vector<Record>& records, const char* name, WriteRecord writeRecord,
                  std::uint32_t& count, std::uint32_t& offset, std::uint32_t& bytes) {
  const std::size_t start = out.Position();
  for (const Record& record : records) writeRecord(record);
  count = Checked32(records.size(), name);
  offset = Checked32(start, name);
  bytes = Checked32(out.Position() - start, name);
}

void WriteHead(ByteWriter& out, const TCOMPILE_HEAD_DATA& head) {
  for (std::uint32_t value :
       {head.FormatVersion, head.Reserved, head.InfoCount, head.InfoOffset, head.InfoBytes, head.FilesCount,
        head.FilesOffset, head.FilesBytes, head.RegCount, head.RegOffset, head.RegBytes, head.ShortcutCount,
        head.ShortcutOffset, head.ShortcutBytes, head.ComponentCount, head.ComponentOffset, head.ComponentBytes}) {
    out.U32(value);
  }
  out.CountedField(head.Reserved1, "settings head Reserved1");
  out.CountedField(head.Reserved2, "settings head Reserved2");
  out.CountedField(head.UninstallKey, "settings head UninstallKey");
}

}  // namespace

Bytes WriteSettingsBlock(const SettingsBlock& settings) {
  Bytes bytes;
  ByteWriter out(bytes);
  TCOMPILE_HEAD_DATA head = settings.Head;
  WriteHead(out, head);  // placeholder, rewritten once the sections are placed

  WriteSection(out, settings.Infos, "settings entries", [&](const TCOMPILE_INFO_DATA& info) {
    out.String(info.Section, "Section");
    out.String(info.Key, "Key");
    out.String(info.Value, "Value");
    out.U8(info.Kind);
  }, head.InfoCount, head.InfoOffset, head.InfoBytes);

  WriteSection(out, settings.Files, "file entries", [&](const TCOMPILE_FILE_DATA& file) {
    out.U32(file.FileNo);
    out.String(file.FileName, "FileName");
    out.String(file.DestDir, "DestDir");
    out.String(file.OSVersions, "OSVersions");
    out.I64(file.FileSize);
    out.F64(file.FileDate);
    out.U8(file.FileType);
    out.U16(file.Flags);
  }, head.FilesCount, head.FilesOffset, head.FilesBytes);

  WriteSection(out, settings.Regs, "registry entries", [&](const TCOMPILE_REG_DATA& reg) {
    out.String(reg.KeyPath, "KeyPath");
    out.String(reg.ValueName, "ValueName");
    out.String(reg.ValueData, "ValueData");
    out.String(reg.Reserved, "Reserved");
    out.U8(reg.ValueType);
  }, head.RegCount, head.RegOffset, head.RegBytes);

  WriteSection(out, settings.Shortcuts, "shortcut entries", [&](const TCOMPILE_SHOTCUT_DATA& shortcut) {
    out.String(shortcut.Location, "Location");
    out.String(shortcut.Name, "Name");
    out.String(shortcut.Target, "Target");
    out.String(shortcut.Arguments, "Arguments");
    out.String(shortcut.Description, "Description");
    out.String(shortcut.IconFile, "IconFile");
    out.U8(shortcut.Kind);
  }, head.ShortcutCount, head.ShortcutOffset, head.ShortcutBytes);

  WriteSection(out, settings.Components, "component entries", [&](const TCOMPILE_COMPONENT_DATA& component) {
    out.String(component.Name, "Name");
    out.String(component.Reserved1, "Reserved1");
    out.String(component.FileName, "FileName");
    out.String(component.CheckKey, "CheckKey");
    out.String(component.CheckValue, "CheckValue");
    out.String(component.Reserved2, "Reserved2");
    out.String(component.Reserved3, "Reserved3");
    out.U8(component.RunPhase);
    out.I32(component.Size);
  }, head.ComponentCount, head.ComponentOffset, head.ComponentBytes);

  Bytes headBytes;
  ByteWriter headOut(headBytes);
  WriteHead(headOut, head);
  std::copy(headBytes.begin(), headBytes.end(), bytes.begin());
  return bytes;
}

}  // namespace format
