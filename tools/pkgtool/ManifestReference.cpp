#include "ManifestReference.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "ManifestVocabulary.h"

namespace pkgtool {

namespace {

using namespace vocabulary;

// Text for a table cell: a bar would end the cell.
std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += "\\|";
    else if (c == '\n') cell += ' ';
    else cell += c;
  }
  return cell;
}

std::string Code(const std::string& text) { return text.empty() ? "" : "`" + text + "`"; }

// A setting's value as the manifest writes it: JSON text, backslashes doubled.
std::string JsonText(const std::string& value) { return nlohmann::json(value).dump(-1, ' ', false); }

std::string TypeText(const FieldSpec& field) {
  switch (field.Type) {
    case FieldType::Text: return "text";
    case FieldType::LocalPath: return "path on the build machine";
    case FieldType::Integer: return "whole number " + std::to_string(field.Min) + " to " + std::to_string(field.Max);
    case FieldType::Choice: {
      std::string text = "one of: ";
      for (const ChoiceValue& choice : field.Choices) {
        text += (&choice == &field.Choices.front() ? "" : ", ") + std::to_string(choice.Value) + " " + choice.Meaning;
      }
      return text;
    }
    case FieldType::Flags: return "flags (see File flags)";
    case FieldType::FileDate: return "date-time text or day count";
    case FieldType::Patterns: return "array of patterns";
    case FieldType::HexBytes: return std::to_string(2 * field.Max) + " hexadecimal digits";
    case FieldType::ByteList: return "array of " + std::to_string(field.Max > 0 ? field.Max : 3) + " bytes";
    case FieldType::Object: return std::string("object: ") + field.Of->Name;
    case FieldType::Array:
      return std::string("array of ") + field.Of->Name + (field.OrElse != nullptr ? std::string(" or ") + field.OrElse->Name : "");
    case FieldType::Computed: return "computed";
  }
  return "";
}

std::string FieldTable(const ObjectSpec& spec) {
  std::string text = "| Field | Type | Meaning | Left out | Example |\n|---|---|---|---|---|\n";
  for (const FieldSpec& field : spec.Fields) {
    text += "| " + Code(field.Name) + " | " + Cell(TypeText(field)) + " | " + Cell(field.Meaning) + " | " +
            Cell(field.Default) + " | " + Cell(Code(field.Example)) + " |\n";
  }
  return text;
}

std::string Section(const ObjectSpec& spec, const char* heading) {
  return std::string("## ") + heading + "\n\n" + spec.Meaning + "\n\n" + FieldTable(spec) + "\n";
}

std::string WordTable(const char* first, const char* second, const std::vector<WordSpec>& words, bool code = true) {
  std::string text = std::string("| ") + first + " | " + second + " |\n|---|---|\n";
  for (const WordSpec& word : words) {
    text += "| " + (code ? Code(word.Word) : Cell(word.Word)) + " | " + Cell(word.Meaning) + " |\n";
  }
  return text + "\n";
}

std::string SectionHeading(const SectionSpec& section) {
  return section.Name[0] == '\0' ? std::string("General settings (`\"Section\": \"\"`)") : Code(section.Name);
}

}  // namespace

std::string ManifestReference() {
  std::string text =
      "# The manifest\n\n"
      "<!-- Made by pkgtool from its vocabulary of the manifest (tools/pkgtool/ManifestVocabulary.cpp); do not edit. -->\n\n"
      "A manifest is one JSON object in a UTF-8 file that says what a package holds and how the installer sets it up. "
      "`pkgtool new FOLDER -o app.json` writes one to start from; `pkgtool build app.json -o app-setup.exe` checks it and "
      "builds the installer. Every text is stored as GBK (code page 936); text without a GBK form is an error. Relative "
      "paths of the build machine (`Source`, `Folder`, `Modules`, `Icon`) are relative to the manifest's folder.\n\n"
      "pkgtool checks the whole manifest before it compresses a byte, and reports every finding with its place, as a "
      "compiler does:\n\n"
      "```\n"
      "app.json:12:5: /Files/2/DestDir: “{app}\\docs” begins with no folder prefix the installer knows, ...\n"
      "app.json:30:18: warning: /Shortcuts/0/Target: “C:\\Windows\\notepad.exe” names no file of the package: ...\n"
      "```\n\n"
      "An error is what the installer could not install as written (the build stops, exit code 3); a warning is what may "
      "still be meant. `pkgtool build --strict` counts warnings as errors (for CI). With `\"$schema\"` naming the kit's "
      "`manifest.schema.json` (as `pkgtool new` writes it), an editor such as Visual Studio Code completes the field "
      "names and checks the manifest's shape as you type.\n\n"
      "Inside JSON text a backslash starts an escape: write each backslash of a path twice "
      "(`\"D:\\\\build\\\\app.exe\"`).\n\n"
      "Contents: [The whole manifest](#the-whole-manifest) · [Settings](#settings) · [Files](#files) · "
      "[Folder entries](#folder-entries) · [Registry](#registry) · [Shortcuts](#shortcuts) · [Components](#components) · "
      "[Modules and Installer](#modules) · [Fields for test packages](#fields-for-test-packages)\n\n";

  text += Section(ManifestObject(), "The whole manifest");

  text += "## Settings\n\n" + std::string(ElementOf("Settings")->Meaning) + "\n\n" + FieldTable(*ElementOf("Settings")) + "\n";
  text +=
      "A page of the wizard is shown when a page-list entry names it: `{\"Section\": \"安装文件夹\", \"Key\": \"\", "
      "\"Value\": \"\", \"Kind\": 3}`. The wizard always opens on the welcome page and shows the listed pages in the "
      "order of the table below; without any page-list entry the installer installs silently. A key or section the "
      "installer does not read is reported: an error when a known one is near (a misspelling: \"did you mean "
      "安装协议?\"), else a warning.\n\n"
      "### Value formats\n\n| Format | The value |\n|---|---|\n";
  for (const FormatSpec& format : Formats()) text += "| " + Cell(format.Name) + " | " + Cell(format.Description) + " |\n";
  text += "\n";
  for (const SectionSpec& section : Sections()) {
    text += "### " + SectionHeading(section) + "\n\n" + section.Meaning + (section.Page ? " (a page: list it with Kind 3)" : "") +
            "; its entries have Kind " + std::to_string(section.Kind) + ".\n\n| Key | Format | Meaning | Example value |\n|---|---|---|---|\n";
    for (const KeySpec& key : Keys()) {
      if (std::string(key.Section) != section.Name) continue;
      text += "| " + Code(key.Key) + " | " + Cell(FormatOf(key.Format).Name) + " | " + Cell(key.Meaning) + " | " +
              Cell(Code(JsonText(key.Example))) + " |\n";
    }
    text += "\n";
  }
  text += "### The install-folder search\n\nThe value of `安装文件夹`/`自动定位默认安装路径` is empty or holds these eight "
          "items, in this order, separated by commas:\n\n";
  text += WordTable("Item", "Meaning", InstallSearchItems());
  text += "### Install-path macros\n\nIn `安装文件夹`/`默认安装路径`, a piece of the path (between backslashes) that is "
          "exactly one of these, ASCII letters in any case, is replaced; a macro inside other text, and any other "
          "`%NAME%`, stays as written. The path must be full: a drive, or one of the folder macros first.\n\n";
  text += WordTable("Macro", "Replaced by", InstallPathMacros());

  text += Section(*ElementOf("Files"), "Files");
  text += "### File types\n\n";
  text += WordTable("FileType", "What the installer does with it", FileTypeNotes(), false);
  text += "### File flags\n\n`Flags` is the sum of these bits (write it in decimal: 0x104 is 260). A file to install "
          "without 4 (`CFF_OVERWRITE`) never replaces a file that is there already, also when a later version of the "
          "package is installed over an earlier one. Flags that contradict each other (a registry script that is also "
          "to be registered or started, a file registered both by regsvr32 and by itself) are errors.\n\n"
          "| Bit | Decimal | Name | Meaning |\n|---|---|---|---|\n";
  for (const FlagBit& flag : FileFlags()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", flag.Bit);
    text += std::string("| ") + hex + " | " + std::to_string(flag.Bit) + " | " + Code(flag.Name) + " | " + Cell(flag.Meaning) + " |\n";
  }
  text += "\n### Folder prefixes\n\nA `DestDir` (and the uninstaller's folder, `Compile`/`卸载程序存放位置`) begins with "
          "one of these prefixes, tested in this order, ASCII letters in any case; what follows is a path below the "
          "folder it names (`操作系统\\默认安装文件夹\\docs`). A destination without a prefix would be a folder "
          "relative to the installer's working folder, and is an error. What goes outside the install folder and the "
          "user's folders (Program Files, Windows, the system drive, a fixed path) stays when the product is "
          "uninstalled: pkgtool warns.\n\n";
  text += WordTable("Prefix", "The folder", FolderPrefixes());

  text += Section(FolderEntryObject(), "Folder entries");
  text += "```json\n{\"Folder\": \"dist\", \"DestDir\": \"操作系统\\\\默认安装文件夹\", \"Exclude\": [\"*.pdb\", \"cache\"], \"Flags\": 4}\n```\n\n";

  text += Section(*ElementOf("Registry"), "Registry");
  text += "### Root keys\n\nThe second piece of `KeyPath` (the first of `CheckKey` and of the install-folder search's "
          "key) is one of these names, ASCII letters in any case; the short forms are not understood.\n\n";
  text += WordTable("Root key", "Short form (not understood)", RegistryRoots());
  text += "### Value types\n\n";
  text += WordTable("ValueType", "ValueData", ValueTypeNotes(), false);
  text += "### Placeholders\n\n";
  text += WordTable("Placeholder", "Replaced by", RegistryPlaceholders());

  text += Section(*ElementOf("Shortcuts"), "Shortcuts");
  text += "### Shortcut locations\n\nThe first piece of `Location`; the rest, if any, is a sub-folder path.\n\n";
  text += WordTable("Word", "Where", LocationWords());

  text += Section(*ElementOf("Components"), "Components");
  text += "A component's program travels as a support file in a folder of its own:\n\n```json\n"
          "\"Files\": [{\"FileName\": \"D:\\\\redist\\\\vcrt\\\\vc_redist.x86.exe\", \"FileType\": 3, \"Source\": "
          "\"redist/vc_redist.x86.exe\"}],\n"
          "\"Components\": [{\"Name\": \"运行库\", \"FileName\": \"D:\\\\redist\\\\vcrt\\\\vc_redist.x86.exe\", \"RunPhase\": 1}]\n"
          "```\n\n";

  text += "<a id=\"modules\"></a>\n";
  text += Section(ModulesObject(), "Modules");
  text += Section(InstallerObject(), "Installer");
  text += "## Fields for test packages\n\nWhat `pkgtool dump` prints reads back as a manifest; these fields let test "
          "packages set what the installer never reads.\n\n";
  text += "### Trailer\n\n" + std::string(TrailerObject().Meaning) + "\n\n" + FieldTable(TrailerObject()) + "\n";
  text += "### Trailer entry\n\n" + std::string(TrailerEntryObject().Meaning) + "\n\n" + FieldTable(TrailerEntryObject()) + "\n";
  text += "### Head\n\n" + std::string(HeadObject().Meaning) + "\n\n" + FieldTable(HeadObject());
  return text;
}

}  // namespace pkgtool
