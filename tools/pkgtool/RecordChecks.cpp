// The checks of meaning of the records: files and folders, registry values, shortcuts and
// components.
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>

#include "GbkConversion.h"
#include "ManifestCheckContext.h"
#include "ManifestVocabulary.h"
#include "Suggestion.h"
#include "format/SettingsBlock.h"
#include "text/CommaList.h"
#include "text/FileNames.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace pkgtool::checks {

namespace {

std::string FlagText(std::uint16_t bit) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", bit);
  for (const vocabulary::FlagBit& flag : vocabulary::FileFlags()) {
    if (flag.Bit == bit) return std::string(text) + " " + flag.Name;
  }
  return text;
}

bool HasExtension(const std::string& gbkName, std::initializer_list<const char*> extensions) {
  const std::string name = ExtractFileName(gbkName);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  for (const char* extension : extensions) {
    if (gbk::EqualsIgnoreAsciiCase(std::string_view(name).substr(dot), extension)) return true;
  }
  return false;
}

void CheckFlags(Context& context, const std::string& path, const format::TCOMPILE_FILE_DATA& file) {
  const std::uint16_t flags = file.Flags;
  if (flags == 0) return;
  std::uint16_t known = 0;
  for (const vocabulary::FlagBit& flag : vocabulary::FileFlags()) known = static_cast<std::uint16_t>(known | flag.Bit);
  for (std::uint16_t bit = 1; bit != 0; bit = static_cast<std::uint16_t>(bit << 1)) {
    if ((flags & bit) != 0 && (known & bit) == 0) context.Warning(path, FlagText(bit) + " is no flag: the installer ignores it");
  }
  if (file.FileType != format::file_type::kFile) {
    context.Warning(path, "flags act on files to install (FileType 0) only; this record's are ignored");
    return;
  }
  if ((flags & format::CFF_REGFILE) != 0) {
    for (std::uint16_t bit : {format::CFF_AUTORUN, format::CFF_REGSERVER, format::CFF_SELFINSTALL, format::CFF_EXECUTE}) {
      if ((flags & bit) != 0) {
        context.Error(path, FlagText(format::CFF_REGFILE) + " and " + FlagText(bit) +
                                " contradict each other: a registry script is imported and then deleted");
      }
    }
    if ((flags & (format::CFF_READONLY | format::CFF_HIDDEN)) != 0) {
      context.Warning(path, "a registry script (0x0400) is deleted once imported: its attributes mean nothing");
    }
    if (!HasExtension(file.FileName, {".reg"})) context.Warning(path, "0x0400 imports the file as a registry script, but it is no .reg file");
  }
  if ((flags & format::CFF_REGSERVER) != 0 && (flags & format::CFF_SELFINSTALL) != 0) {
    context.Error(path, FlagText(format::CFF_REGSERVER) + " and " + FlagText(format::CFF_SELFINSTALL) +
                            " contradict each other: a file is registered either by regsvr32 (a DLL) or by itself (a program)");
  }
  if ((flags & format::CFF_REGSERVER) != 0 && !HasExtension(file.FileName, {".dll", ".ocx", ".ax"})) {
    context.Warning(path, "0x0008 registers the file with regsvr32, which takes a DLL, OCX or AX");
  }
  if ((flags & format::CFF_SELFINSTALL) != 0 && !HasExtension(file.FileName, {".exe"})) {
    context.Warning(path, "0x0010 runs the file with \" -Install\", but it is no program (.exe)");
  }
}

}  // namespace

void CheckFiles(Context& context) {
  const std::vector<format::TCOMPILE_FILE_DATA>& files = context.Settings().Files;
  std::map<std::pair<std::string, std::string>, std::size_t> destinations;
  std::size_t languagePacks = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const format::TCOMPILE_FILE_DATA& file = files[i];
    const std::string& path = context.FilePath(i);
    CheckFlags(context, Child(path, "Flags"), file);
    if (file.FileType == format::file_type::kLanguagePack && ++languagePacks == 2) {
      context.Warning(path, "a second language pack: the installer reads only the first (FileType 4)");
    }
    if (file.FileType != format::file_type::kFile && file.FileType != format::file_type::kFolder) continue;
    CheckFolderSpec(context, Child(path, "DestDir"), file.DestDir,
                    file.FileType == format::file_type::kFile ? "the file" : "the folder");
    if (file.FileType != format::file_type::kFile) continue;
    // The same place twice: the later record replaces the earlier one's file, or keeps it.
    const auto place = std::make_pair(gbk::ToAsciiUpper(file.DestDir), gbk::ToAsciiUpper(ExtractFileName(file.FileName)));
    const auto [earlier, first] = destinations.emplace(place, i);
    if (!first) {
      context.Warning(path, Quote(ExtractFileName(file.FileName)) + " goes to the same place as the file of " +
                                context.FilePath(earlier->second) + " (" + Quote(file.DestDir) + ")");
    }
  }
}

void CheckRegistry(Context& context) {
  const std::vector<format::TCOMPILE_REG_DATA>& regs = context.Settings().Regs;
  for (std::size_t i = 0; i < regs.size(); ++i) {
    const format::TCOMPILE_REG_DATA& reg = regs[i];
    const std::string path = "/Registry/" + std::to_string(i);
    const std::vector<std::string> pieces = SplitText(reg.KeyPath, "\\");
    const std::string keyPath = Child(path, "KeyPath");
    if (pieces.size() < 2 || !IsRootKeyName(pieces[1])) {
      // The installer skips the first piece, so a path that starts with its root key ends up
      // under HKEY_CURRENT_USER, named after the rest.
      std::string instead;
      if (!pieces.empty() && !LongRootKeyName(pieces[0]).empty()) {
        instead = "我的电脑\\" + LongRootKeyName(pieces[0]);
        for (std::size_t p = 1; p < pieces.size(); ++p) instead += "\\" + Utf8(pieces[p]);
      } else if (pieces.size() >= 2 && !LongRootKeyName(pieces[1]).empty()) {
        instead = Utf8(pieces[0]) + "\\" + LongRootKeyName(pieces[1]);
        for (std::size_t p = 2; p < pieces.size(); ++p) instead += "\\" + Utf8(pieces[p]);
      }
      context.Error(keyPath, (reg.KeyPath.empty() ? std::string("empty") : Quote(reg.KeyPath) + " names no root key in its second piece") +
                                 ", so the installer would write under HKEY_CURRENT_USER; a KeyPath is a display name the "
                                 "installer skips, a root key (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, "
                                 "HKEY_USERS, HKEY_CURRENT_CONFIG) and the subkey" +
                                 (instead.empty() ? std::string(": 我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\...")
                                                  : " (did you mean " + instead + "?)"));
      continue;
    }
    if (pieces.size() == 2) {
      context.Error(keyPath, Quote(reg.KeyPath) + " names no subkey: the installer would make a key named " + Quote(pieces[1]) +
                                 " below the root");
      continue;
    }
    const std::string valueData = Child(path, "ValueData");
    if (reg.ValueName.empty() && !reg.ValueData.empty()) {
      context.Warning(valueData, "is not written: without a ValueName the entry only makes the key (\"@\" names the "
                                 "key's default value)");
      continue;
    }
    switch (reg.ValueType) {
      case format::value_type::kString: {
        for (const std::string* text : {&reg.ValueName, &reg.ValueData}) {
          const std::string field = Child(path, text == &reg.ValueName ? "ValueName" : "ValueData");
          if (gbk::FindIgnoreAsciiCase(*text, "[Windows]") != gbk::npos) {
            context.Warning(field, "[Windows] is no placeholder: the installer replaces [Windwos], spelled so");
          }
          const std::string installDir = Gbk("[安装文件夹]");
          const std::size_t first = gbk::FindIgnoreAsciiCase(*text, installDir);
          if (first != gbk::npos && gbk::FindIgnoreAsciiCase(*text, installDir, first + installDir.size()) != gbk::npos) {
            context.Warning(field, "only the first [安装文件夹] is replaced; the others stay as written");
          } else if (first != gbk::npos && gbk::FindIgnoreAsciiCase(*text, "[Windwos]") != gbk::npos) {
            context.Warning(field, "holds [安装文件夹] and [Windwos]: only [安装文件夹] is replaced");
          }
          for (const char* foreign : {"{app}", "$INSTDIR", "[INSTALLDIR]"}) {
            if (gbk::FindIgnoreAsciiCase(*text, foreign) != gbk::npos) {
              context.Warning(field, std::string(foreign) + " is not replaced: the install folder is [安装文件夹]");
            }
          }
        }
        break;
      }
      case format::value_type::kDword:
      case format::value_type::kBinary: {
        std::string digits = reg.ValueData;
        if (reg.ValueType == format::value_type::kDword && digits.size() > 2 && digits[0] == '0' &&
            (digits[1] == 'x' || digits[1] == 'X')) {
          digits = digits.substr(2);  // counts as two leading zeros
        }
        bool hex = true;
        for (char c : digits) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!hex) {
          context.Error(valueData, Quote(reg.ValueData) + " is not hexadecimal: the installer counts every other character as 0" +
                                       std::string(reg.ValueType == format::value_type::kDword ? " (write 100 decimal as 64)" : ""));
          break;
        }
        if (reg.ValueType == format::value_type::kBinary && digits.size() % 2 != 0) {
          context.Warning(valueData, "an odd number of digits: the installer appends a 0 (ABC gives the bytes AB C0)");
        }
        std::size_t significant = digits.find_first_not_of('0');
        if (reg.ValueType == format::value_type::kDword && significant != std::string::npos && digits.size() - significant > 8) {
          context.Warning(valueData, "more than 8 digits: only the low 32 bits are written");
        }
        if (reg.ValueName == "@") {
          context.Warning(Child(path, "ValueName"), "\"@\" names the key's default value only for strings (ValueType 0); "
                                                    "here it is a value named @");
        }
        break;
      }
      default:
        break;
    }
  }
}

void CheckShortcuts(Context& context) {
  const std::vector<format::TCOMPILE_SHOTCUT_DATA>& links = context.Settings().Shortcuts;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const format::TCOMPILE_SHOTCUT_DATA& link = links[i];
    const std::string path = "/Shortcuts/" + std::to_string(i);
    CheckLocation(context, Child(path, "Location"), link.Location);
    const std::string problem = FileNameProblem(link.Name);
    if (!problem.empty()) context.Error(Child(path, "Name"), Quote(link.Name) + " cannot be a shortcut's name: " + Utf8(problem));
    const std::string first = link.Location.substr(0, gbk::Find(link.Location, "\\"));
    const auto optional = [&](const char* word, const char* key) {
      if (gbk::EqualsIgnoreAsciiCase(first, Gbk(word)) && context.Setting("附加任务", key) != Gbk("是")) {
        context.Warning(Child(path, "Location"), std::string("the installer makes ") + word + " shortcuts only when the setting "
                                                 "附加任务/" + key + " is 是");
      }
    };
    optional("桌面", "创建桌面快捷方式");
    optional("快速启动栏", "创建快速启动栏快捷方式");
    const std::string target = Child(path, "Target");
    switch (link.Kind) {
      case format::shortcut_kind::kInternetShortcut:
        if (!LooksLikeWebAddress(link.Target)) {
          context.Warning(target, Quote(link.Target) + " is not a web address (https://...), which an Internet shortcut (Kind 1) opens");
        }
        break;
      case format::shortcut_kind::kLinkIfTarget:
        if (link.Target.empty()) break;
        [[fallthrough]];
      case format::shortcut_kind::kLink:
        if (LooksLikeWebAddress(link.Target)) {
          context.Error(target, "a web address needs an Internet shortcut (Kind 1); a link (Kind " + std::to_string(link.Kind) +
                                    ") starts a file");
        } else if (link.Target.empty()) {
          context.Error(target, "empty: a link (Kind 0) needs the file it starts");
        } else {
          CheckNamedFile(context, target, link.Target, true, true, "a shortcut's target");
        }
        break;
      default:
        break;
    }
    if (!link.IconFile.empty()) CheckNamedFile(context, Child(path, "IconFile"), link.IconFile, true, true, "an icon");
  }
}

void CheckComponents(Context& context) {
  const std::vector<format::TCOMPILE_COMPONENT_DATA>& components = context.Settings().Components;
  std::map<std::string, std::size_t> names;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const format::TCOMPILE_COMPONENT_DATA& component = components[i];
    const std::string path = "/Components/" + std::to_string(i);
    if (component.Name.empty()) context.Error(Child(path, "Name"), "empty: the components page and the selection name a component by it");
    const auto [earlier, first] = names.emplace(gbk::ToAsciiUpper(component.Name), i);
    if (!first && !component.Name.empty()) {
      context.Warning(Child(path, "Name"), Quote(component.Name) + " is the name of /Components/" + std::to_string(earlier->second) +
                                               " too: ticking one ticks both");
    }
    const std::string fileName = Child(path, "FileName");
    const int exact = context.FindFile(component.FileName, false);
    const std::vector<format::TCOMPILE_FILE_DATA>& files = context.Settings().Files;
    if (exact >= 0 && files[static_cast<std::size_t>(exact)].FileType == format::file_type::kSupportInFolder) {
      // found as the loader finds it
    } else if (exact >= 0) {
      const std::size_t index = static_cast<std::size_t>(exact);
      context.Error(fileName, Quote(component.FileName) + " is the file of " + context.FilePath(index) + ", whose FileType " +
                                  std::to_string(files[index].FileType) +
                                  " the installer does not unpack for a component: give it FileType 3 (a support file in a "
                                  "folder of its own), or the component fails to start");
    } else if (context.FindFile(component.FileName, true) < 0 && IsFullPath(component.FileName)) {
      context.Warning(fileName, Quote(component.FileName) + " names no file of the package" +
                                    DidYouMean(Utf8(component.FileName), context.FileNamesOfType(3)) +
                                    ": the installer runs the program at that path on the user's machine, if there is one");
    } else {
      const int folded = context.FindFile(component.FileName, true);
      context.Error(fileName,
                    (folded >= 0 ? Quote(component.FileName) + " is written otherwise than the FileName of " +
                                       context.FilePath(static_cast<std::size_t>(folded)) + ": the installer finds a component's "
                                       "file only when it is written exactly alike"
                                 : (component.FileName.empty() ? std::string("empty") : Quote(component.FileName) + " names no file of the package") +
                                       DidYouMean(Utf8(component.FileName), context.FileNamesOfType(3)) +
                                       ": a component's program is a support file in a folder of its own (FileType 3), named "
                                       "by its FileName"));
    }
    if (!component.CheckKey.empty()) {
      const std::vector<std::string> pieces = SplitText(component.CheckKey, "\\");
      if (pieces.empty() || !IsRootKeyName(pieces[0])) {
        std::string instead = pieces.empty() ? std::string() : LongRootKeyName(pieces[0]);
        if (instead.empty() && pieces.size() >= 2 && IsRootKeyName(pieces[1])) {
          instead = Utf8(component.CheckKey.substr(pieces[0].size() + 1));
        }
        context.Error(Child(path, "CheckKey"),
                      Quote(component.CheckKey) + " does not begin with a root key name (no display name here: "
                                                  "HKEY_LOCAL_MACHINE\\SOFTWARE\\...)" +
                          (instead.empty() ? "" : " (did you mean " + instead + "?)"));
      }
    }
  }
}

}  // namespace pkgtool::checks
