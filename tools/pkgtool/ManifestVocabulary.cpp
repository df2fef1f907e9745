#include "ManifestVocabulary.h"

#include "GbkConversion.h"
#include "text/FolderSpec.h"

namespace pkgtool::vocabulary {

namespace {

FieldSpec Text(const char* name, const char* meaning, const char* example = "", const char* fallback = "") {
  FieldSpec field;
  field.Name = name;
  field.Type = FieldType::Text;
  field.Meaning = meaning;
  field.Example = example;
  field.Default = fallback;
  return field;
}

FieldSpec Path(const char* name, const char* meaning, const char* example = "", const char* fallback = "") {
  FieldSpec field = Text(name, meaning, example, fallback);
  field.Type = FieldType::LocalPath;
  return field;
}

FieldSpec Integer(const char* name, const char* meaning, std::int64_t low, std::int64_t high, const char* example = "",
                  const char* fallback = "") {
  FieldSpec field = Text(name, meaning, example, fallback);
  field.Type = FieldType::Integer;
  field.Min = low;
  field.Max = high;
  return field;
}

FieldSpec Choice(const char* name, const char* meaning, std::vector<ChoiceValue> choices, const char* example,
                 const char* fallback) {
  FieldSpec field = Text(name, meaning, example, fallback);
  field.Type = FieldType::Choice;
  field.Choices = std::move(choices);
  field.Min = 0;
  field.Max = static_cast<std::int64_t>(field.Choices.size()) - 1;
  return field;
}

FieldSpec OfType(FieldType type, const char* name, const char* meaning, const char* example = "",
                 const char* fallback = "") {
  FieldSpec field = Text(name, meaning, example, fallback);
  field.Type = type;
  return field;
}

FieldSpec Nested(FieldType type, const char* name, const char* meaning, const ObjectSpec& of, const char* example = "") {
  FieldSpec field = OfType(type, name, meaning, example);
  field.Of = &of;
  return field;
}

FieldSpec Computed(const char* name, const char* meaning) { return OfType(FieldType::Computed, name, meaning); }

const char kFileDateMeaning[] =
    "the modification time the installed file gets: local date-time text \"YYYY-MM-DDTHH:MM:SS\" (or "
    "\"YYYY-MM-DD\", or with a blank for the T), or the stored number (days since 30 December 1899, the time "
    "of day as fraction). The installer can set years 1980 to 2107";

const char kOSVersionsMeaning[] =
    "empty for every Windows, or the versions the file is for, written major.minor (\"5.1 6.0 6.1\"): the "
    "file is installed only where the running version's text occurs in it";

const char kDestDirMeaning[] =
    "the folder the file goes to (FileType 0), or the folder to make (FileType 1), as a folder path: "
    "one of the folder prefixes below, then sub-folders (\"操作系统\\\\默认安装文件夹\\\\docs\"). Macros such as "
    "%产品名称% are not expanded here. Not used for support files";

ObjectSpec MakeSetting() {
  return {"Setting",
          "One entry of the settings: the product's name, the wizard's pages and their options, the uninstaller, "
          "the languages. The sections and keys the installer reads are listed under \"Settings\" below; lookups "
          "go by section and key (ASCII letters in any case), the first entry of a pair counts.",
          {Text("Section", "the section: \"\" for the general settings, a page name, or \"Compile\"", "\"安装文件夹\"", "\"\""),
           Text("Key", "the key; \"\" in a page-list entry (Kind 3)", "\"默认安装路径\"", "\"\""),
           Text("Value", "the value, in the format its key asks for; \"\" in a page-list entry", "\"%PROGRAMFILES%\\\\%产品名称%\"", "\"\""),
           Choice("Kind",
                  "what the entry is. Only 3 is ever tested: it lists the page its Section names, in the wizard. "
                  "The others are for the reader of the manifest (0 for the section \"\", 1 for a page's section, "
                  "2 for \"Compile\")",
                  {{0, "general setting"}, {1, "page setting"}, {2, "build setting"}, {3, "page-list entry"}}, "1", "0")}};
}

ObjectSpec MakeFile() {
  return {"File",
          "One file or folder of the package. A file is read from Source when the package is built.",
          {Integer("FileNo", "the entry's number, unique in the package; its data blocks carry it", 0, 0xFFFFFFFF, "7",
                   "the next number from 1 that no other entry uses"),
           Text("FileName",
                "the file's path on the build machine, whose last part is the name it is installed or unpacked "
                "under. Shortcut targets, finish actions, support-file settings and components name the file by "
                "this text. \"\" for a folder (FileType 1)",
                "\"D:\\\\build\\\\app.exe\""),
           Text("DestDir", kDestDirMeaning, "\"操作系统\\\\默认安装文件夹\""),
           Text("OSVersions", kOSVersionsMeaning, "\"\"", "\"\""),
           Choice("FileType", "what the entry is",
                  {{0, "file"},
                   {1, "folder"},
                   {2, "support file"},
                   {3, "support file in a folder of its own"},
                   {4, "language pack"}},
                  "0", "0"),
           OfType(FieldType::Flags, "Flags", "what else the installer does with the file: the sum of the flag bits below", "4", "0"),
           OfType(FieldType::FileDate, "FileDate", kFileDateMeaning, "\"2024-05-20T08:30:00\"",
                  "Source's modification time"),
           Integer("FileSize", "the file's size; checked against Source (-1 for a folder)", -1, INT64_MAX, "1024", "Source's size"),
           Path("Source", "the file packed, on the build machine; relative to the manifest's folder. None for a folder",
                "\"files/app.exe\"")}};
}

ObjectSpec MakeFolderEntry() {
  return {"Folder entry",
          "An element of \"Files\" that stands for a whole folder of the build machine: one file record per file and "
          "one folder record per sub-folder (empty ones too), sorted by name, destinations following the "
          "sub-folders. Links are left out with a warning.",
          {Path("Folder", "the folder packed, relative to the manifest's folder", "\"dist\""),
           Text("DestDir", kDestDirMeaning, "\"操作系统\\\\默认安装文件夹\""),
           Text("FileName",
                "the build-machine path every record's FileName starts with, so that shortcuts can name a file "
                "(\"dist\\\\app.exe\")",
                "\"dist\"", "the Folder text with \\\\ for /"),
           OfType(FieldType::Patterns, "Include",
                  "patterns of the files to take: * within a name, ** across folders, ? one character; a pattern "
                  "without / matches names at any depth",
                  "[\"**/*.exe\", \"*.dll\"]", "everything"),
           OfType(FieldType::Patterns, "Exclude", "patterns of the files and folders to leave out", "[\"*.pdb\", \"cache\"]",
                  "nothing"),
           OfType(FieldType::Flags, "Flags", "the flags of every file", "4", "0 (a file without write permission also gets 0x100)"),
           Text("OSVersions", kOSVersionsMeaning, "\"\"", "\"\""),
           OfType(FieldType::FileDate, "FileDate", kFileDateMeaning, "\"2024-05-20T08:30:00\"", "each file's modification time")}};
}

ObjectSpec MakeRegistry() {
  return {"Registry value",
          "A registry key to make, or a value to write into it.",
          {Text("KeyPath",
                "the key: a display name that is skipped (\"我的电脑\"), a root key name, then the subkey, separated by "
                "\\\\",
                "\"我的电脑\\\\HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\示例公司\\\\示例程序\""),
           Text("ValueName",
                "the value's name; \"@\" is the key's default value; \"\" only makes the key (the uninstaller removes a "
                "key through such an entry once it is empty)",
                "\"InstallDir\"", "\"\""),
           Text("ValueData",
                "ValueType 0: the text, where [安装文件夹] and [Windwos] are replaced; 1: the number in hexadecimal "
                "digits (\"0001F4\"); 2: the bytes as pairs of hexadecimal digits (\"2003E001\")",
                "\"[安装文件夹]\"", "\"\""),
           Text("Reserved", "carried, never read", "\"\"", "\"\""),
           Choice("ValueType", "the type of the value",
                  {{0, "string"}, {1, "32-bit number in hexadecimal"}, {2, "binary as hexadecimal byte pairs"}}, "0", "0")}};
}

ObjectSpec MakeShortcut() {
  return {"Shortcut",
          "A shortcut the installer makes, in the user's Start menu, desktop or quick-launch bar.",
          {Text("Location",
                "where: a location word below, then sub-folders (\"桌面\\\\My Tools\"). Start-menu shortcuts go into the "
                "start-menu folder the user chose",
                "\"桌面\""),
           Text("Name", "the shortcut's file name, without .lnk or .url", "\"示例程序\""),
           Text("Target",
                "Kind 0 and 2: the FileName of a file of the package (written exactly as there), which becomes its "
                "installed path; Kind 1: the web address",
                "\"D:\\\\build\\\\app.exe\""),
           Text("Arguments", "the command-line arguments of the link", "\"/safe\"", "\"\""),
           Text("Description", "the link's description (its tool tip)", "\"启动示例程序\"", "\"\""),
           Text("IconFile", "the icon: the FileName of a file of the package, or a path on the user's machine",
                "\"D:\\\\build\\\\app.ico\"", "\"\" (the target's icon)"),
           Choice("Kind", "what is made",
                  {{0, "link to a program"}, {1, "Internet shortcut"}, {2, "link made only when Target is not empty"}}, "0",
                  "0")}};
}

ObjectSpec MakeComponent() {
  return {"Component",
          "A program run before or after the files are copied (an .msi package or an installer), shown on the "
          "components page and run only when ticked and, with CheckKey, only while a registry value is missing.",
          {Text("Name", "the name the components page shows", "\"运行库\""),
           Text("Reserved1", "carried, never read", "\"\"", "\"\""),
           Text("FileName",
                "the FileName of a support file in a folder of its own (FileType 3) of the package, written exactly as "
                "there",
                "\"D:\\\\redist\\\\vcrt\\\\vc_redist.x86.exe\""),
           Text("CheckKey",
                "\"\", or a key: root key name, \\\\, subkey (no display name); the program runs only while CheckValue "
                "is missing there",
                "\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\VisualStudio\\\\14.0\\\\VC\\\\Runtimes\\\\x86\"", "\"\""),
           Text("CheckValue", "the value name looked for under CheckKey", "\"Installed\"", "\"\""),
           Text("Reserved2", "carried, never read", "\"\"", "\"\""),
           Text("Reserved3", "carried, never read", "\"\"", "\"\""),
           Choice("RunPhase", "when it runs", {{0, "before the files are copied"}, {1, "after"}}, "0", "0"),
           Integer("Size", "the size the components page shows and the space needed counts, in bytes", INT32_MIN, INT32_MAX,
                   "14000000", "0")}};
}

ObjectSpec MakeModules() {
  return {"Modules",
          "The modules every package carries; a module left out is the one beside pkgtool (the kit's or the build "
          "tree's), \"\" carries none (test packages only).",
          {Path("Decompressor", "the decompressor module (method 2)", "\"win32/unmxzip.dll\""),
           Path("CodecLibrary", "the codec library the decompressor uses", "\"win32/liblzma-5.dll\""),
           Path("Player", "the music player module", "\"win32/player.dll\""),
           Path("Uninstaller", "the uninstaller program", "\"win32/uninstall.exe\"")}};
}

ObjectSpec MakeInstaller() {
  return {"Installer",
          "What Explorer shows of the installer program: its icon and version information. Without this object "
          "the stub's own resources stay.",
          {Path("Icon", "an .ico file; every image in it goes into the program", "\"setup.ico\""),
           Text("FileVersion", "the file version; the first run of up to four numbers is the numeric one", "\"1.2.0.5\"",
                "ProductVersion"),
           Text("ProductVersion", "the product version", "\"1.2\"", "the setting 产品版本号"),
           Text("ProductName", "the product name", "\"示例程序\"", "the setting 产品名称"),
           Text("CompanyName", "the company", "\"示例公司\"", "the setting 作者名称"),
           Text("FileDescription", "the description", "\"示例程序 安装程序\"", "ProductName and \" 安装程序\""),
           Text("LegalCopyright", "the copyright", "\"版权所有 2026 示例公司\"", "none")}};
}

ObjectSpec MakeTrailerEntry() {
  return {"Trailer entry",
          "One entry of the trailer as dump shows it; only Count is read, and only BlockTable's counts.",
          {Integer("Count", "BlockTable: ignored (the blocks are counted); the others: stored as given", 0, 0xFFFFFFFF, "0",
                   "0"),
           Computed("Offset", "computed"), Computed("Length", "computed")}};
}

ObjectSpec MakeTrailer() {
  return {"Trailer",
          "Fields of the package trailer that the installer never reads, for test packages; dump shows the "
          "whole trailer.",
          {Integer("Marker", "non-zero when a package is present", 0, 0xFFFFFFFF, "6", "6"),
           Integer("Reserved", "not read", 0, 0xFFFFFFFF, "0", "0"),
           Integer("Method", "the compression method when --method is not given", 0, 2, "1", "1"),
           OfType(FieldType::ByteList, "Padding", "three bytes, not read", "[0, 0, 0]", "[0, 0, 0]"),
           Nested(FieldType::Object, "BlockTable", "", TrailerEntryObject()),
           Nested(FieldType::Object, "Settings", "", TrailerEntryObject()),
           Nested(FieldType::Object, "Decompressor", "", TrailerEntryObject()),
           Nested(FieldType::Object, "CodecLibrary", "", TrailerEntryObject()),
           Nested(FieldType::Object, "Player", "", TrailerEntryObject()),
           Nested(FieldType::Object, "InfoBlock", "", TrailerEntryObject()),
           Nested(FieldType::Object, "Uninstaller", "", TrailerEntryObject())}};
}

ObjectSpec MakeHead() {
  ObjectSpec head{"Head",
                  "Fields of the settings block's head that the installer never reads, for test packages; the "
                  "counts, offsets and sizes dump shows are computed.",
                  {Integer("FormatVersion", "the settings format", 0, 0xFFFFFFFF, "6", "6"),
                   Integer("Reserved", "not read", 0, 0xFFFFFFFF, "0", "0"),
                   Text("Reserved1", "not read; up to 255 bytes in GBK", "\"\"", "\"\""),
                   Text("Reserved2", "not read; up to 255 bytes in GBK", "\"\"", "\"\"")}};
  for (const char* name : {"InfoCount", "InfoOffset", "InfoBytes", "FilesCount", "FilesOffset", "FilesBytes", "RegCount",
                           "RegOffset", "RegBytes", "ShortcutCount", "ShortcutOffset", "ShortcutBytes", "ComponentCount",
                           "ComponentOffset", "ComponentBytes"}) {
    head.Fields.push_back(Computed(name, "computed"));
  }
  return head;
}

ObjectSpec MakeManifest() {
  FieldSpec files = Nested(FieldType::Array, "Files", "the files and folders, each a file record or a folder entry",
                           *ElementOf("Files"));
  files.OrElse = &FolderEntryObject();
  files.OrElseWhen = "Folder";
  FieldSpec leadIn = OfType(FieldType::HexBytes, "LeadIn", "the 16 bytes before the chunk data, never read",
                            "\"00000000000000000000000000000000\"", "zeros");
  leadIn.Max = 16;
  return {"Manifest",
          "The whole manifest: one JSON object in a UTF-8 file. Relative paths are relative to the manifest's "
          "folder. Every field may be left out.",
          {Text("$schema", "the JSON Schema editors check the manifest against; ignored by pkgtool",
                "\"../setup-kit/manifest.schema.json\""),
           Text("UninstallKey",
                "the name of the product's entry in the Windows list of installed programs: a GUID, the same for "
                "every version of the product; needed when the uninstaller is enabled",
                "\"5B0C6E2A-3F1D-4C8B-9E7A-2D4F6A8C0E1B\""),
           Nested(FieldType::Array, "Settings", "the settings entries", *ElementOf("Settings")),
           files,
           Nested(FieldType::Array, "Registry", "the registry keys and values", *ElementOf("Registry")),
           Nested(FieldType::Array, "Shortcuts", "the shortcuts", *ElementOf("Shortcuts")),
           Nested(FieldType::Array, "Components", "the component programs", *ElementOf("Components")),
           Nested(FieldType::Object, "Modules", "the modules", ModulesObject()),
           Nested(FieldType::Object, "Installer", "the installer program's icon and version", InstallerObject()),
           Nested(FieldType::Object, "Trailer", "test packages only", TrailerObject()),
           Nested(FieldType::Object, "Head", "test packages only", HeadObject()),
           leadIn,
           Computed("Form", "shown by dump (appended, resource or disc); ignored"),
           Computed("Blocks", "shown by dump; computed")}};
}

}  // namespace

const FieldSpec* ObjectSpec::Find(const std::string& name) const {
  for (const FieldSpec& field : Fields) {
    if (name == field.Name) return &field;
  }
  return nullptr;
}

const ObjectSpec* ElementOf(const std::string& arrayName) {
  static const ObjectSpec setting = MakeSetting(), file = MakeFile(), registry = MakeRegistry(),
                          shortcut = MakeShortcut(), component = MakeComponent();
  if (arrayName == "Settings") return &setting;
  if (arrayName == "Files") return &file;
  if (arrayName == "Registry") return &registry;
  if (arrayName == "Shortcuts") return &shortcut;
  if (arrayName == "Components") return &component;
  return nullptr;
}

const ObjectSpec& ManifestObject() {
  static const ObjectSpec spec = MakeManifest();
  return spec;
}
const ObjectSpec& FolderEntryObject() {
  static const ObjectSpec spec = MakeFolderEntry();
  return spec;
}
const ObjectSpec& ModulesObject() {
  static const ObjectSpec spec = MakeModules();
  return spec;
}
const ObjectSpec& InstallerObject() {
  static const ObjectSpec spec = MakeInstaller();
  return spec;
}
const ObjectSpec& TrailerObject() {
  static const ObjectSpec spec = MakeTrailer();
  return spec;
}
const ObjectSpec& TrailerEntryObject() {
  static const ObjectSpec spec = MakeTrailerEntry();
  return spec;
}
const ObjectSpec& HeadObject() {
  static const ObjectSpec spec = MakeHead();
  return spec;
}

std::string ChoiceList(const FieldSpec& field) {
  std::string list;
  for (const ChoiceValue& choice : field.Choices) {
    list += (list.empty() ? "" : ", ") + std::to_string(choice.Value) + " " + choice.Meaning;
  }
  return list;
}

const std::vector<FlagBit>& FileFlags() {
  static const std::vector<FlagBit> flags = {
      {0x0001, "CFF_AUTORUN", "start the file with Windows: a value in the machine's Run key"},
      {0x0004, "CFF_OVERWRITE", "install it even when the file exists (without it an existing file is kept, also in an upgrade)"},
      {0x0008, "CFF_REGSERVER", "register it as a COM server with regsvr32 (a DLL, OCX or AX); an existing copy is unregistered first"},
      {0x0010, "CFF_SELFINSTALL", "run it with \" -Install\" after copying (a COM server program); an existing copy is run with \" -unInstall\" first"},
      {0x0020, "CFF_EXECUTE", "open it when it is installed"},
      {0x0100, "CFF_READONLY", "give it the read-only attribute"},
      {0x0200, "CFF_HIDDEN", "give it the hidden attribute"},
      {0x0400, "CFF_REGFILE", "a registry script (.reg): import it silently, then delete it"},
  };
  return flags;
}

const std::vector<FormatSpec>& Formats() {
  static const std::vector<FormatSpec> formats = {
      {ValueFormat::Text, "text", "any text"},
      {ValueFormat::YesNo, "yes or no", "exactly 是 (yes) or 否 (no); anything else counts as no"},
      {ValueFormat::Uninstaller, "启用 or 禁用", "exactly 启用 (enabled) or 禁用 (disabled); anything but 启用 is disabled"},
      {ValueFormat::WebAddress, "web address", "a full address such as https://www.example.com/"},
      {ValueFormat::SupportFile, "support file",
       "the FileName of a support file of the package (FileType 2), which is unpacked while the package loads and "
       "stays out of the install folder. A .txt file is GBK unless it starts with a UTF-8 or UTF-16 byte-order mark; "
       "an .htm file may also declare charset=utf-8"},
      {ValueFormat::Picture, "picture", "the FileName of a JPEG support file (FileType 2)"},
      {ValueFormat::FolderSpec, "folder path", "a folder prefix (see Folder prefixes), then sub-folders"},
      {ValueFormat::ShortcutLocation, "shortcut location", "a location word (see Shortcut locations), then sub-folders; %产品名称% is replaced"},
      {ValueFormat::InstallPath, "install path",
       "a full path; a piece of it that is exactly %PROGRAMFILES%, %产品名称%, %WINDIR% or %SYSTEMDRIVE% (ASCII letters "
       "in any case) is replaced, any other text stays as written"},
      {ValueFormat::StartMenuName, "start-menu folder", "a folder name, or exactly %产品名称% (the product name); a macro inside longer text stays as written"},
      {ValueFormat::UninstallName, "uninstaller name", "a file name without .exe; %产品名称% is replaced"},
      {ValueFormat::CaptionAndFile, "caption,file",
       "the option's caption, a comma, then the FileName of an installed file of the package (FileType 0; ASCII "
       "letters in any case). Quote an item that holds a comma or a blank: \"运行程序,\\\"D:\\\\build\\\\my app.exe\\\"\""},
      {ValueFormat::CaptionAndAddress, "caption,address", "the option's caption, a comma, then a web address"},
      {ValueFormat::InstallSearch, "eight items",
       "empty, or eight comma-separated items (see The install-folder search); quote an item that holds a comma or a "
       "blank"},
      {ValueFormat::Languages, "language names",
       "empty (中文简体 alone), or comma-separated language names, each listed in the language pack's section "
       "[Language]; with two or more the language dialog offers them, the first chosen"},
  };
  return formats;
}

const FormatSpec& FormatOf(ValueFormat format) {
  for (const FormatSpec& spec : Formats()) {
    if (spec.Format == format) return spec;
  }
  return Formats().front();
}

const std::vector<SectionSpec>& Sections() {
  static const std::vector<SectionSpec> sections = {
      {"", 0, false, "general settings"},
      {"欢迎页面", 1, true, "the welcome page"},
      {"安装协议", 1, true, "the licence-agreement page; Next reads 我同意(&T)"},
      {"软件使用说明", 1, true, "the readme page"},
      {"开始菜单文件夹", 1, true, "the start-menu folder page"},
      {"安装组件包", 1, true, "the components page (the package's components, all ticked)"},
      {"安装文件夹", 1, true, "the install-folder page"},
      {"附加任务", 1, true, "the tasks page (the desktop and quick-launch shortcuts)"},
      {"确认安装", 1, true, "the ready page; Next reads 安装(&I)"},
      {"安装进程", 1, true, "the progress page"},
      {"安装结束", 1, true, "the finish page and the finish actions"},
      {"Compile", 2, false, "the uninstaller and the languages"},
  };
  return sections;
}

const SectionSpec* FindSection(const std::string& name) {
  for (const SectionSpec& section : Sections()) {
    if (name == section.Name) return &section;
  }
  return nullptr;
}

const std::vector<KeySpec>& Keys() {
  static const std::vector<KeySpec> keys = [] {
    const std::vector<KeySpec> listed = {
        {"", "产品名称", ValueFormat::Text, "the product's name: message box captions, %s in the wizard's texts, the macro %产品名称%", "示例程序"},
        {"", "产品版本号", ValueFormat::Text, "the version, in the list of installed programs", "1.2"},
        {"", "作者名称", ValueFormat::Text, "the publisher, in the list of installed programs and the wizard's link", "示例公司"},
        {"", "作者网站", ValueFormat::WebAddress, "the publisher's site, in the list of installed programs and the wizard's link", "https://www.example.com/"},
        {"", "显示加载进度", ValueFormat::YesNo, "show the loading window", "是"},
        {"", "背景图片", ValueFormat::Picture, "a full-screen background picture behind the wizard", "D:\\build\\background.jpg"},
        {"", "背景音乐", ValueFormat::SupportFile, "background music played while the installer runs", "D:\\build\\music.mid"},
        {"", "安装前，弹出信息提示", ValueFormat::Text, "a message shown before anything else", "请先关闭示例程序。"},
        {"", "完成后，重启操作系统", ValueFormat::YesNo, "restart Windows when the installation is done", "否"},
        {"", "完成后，弹出提示信息", ValueFormat::Text, "a message shown when the installation is done", "安装完成。"},
        {"", "完成后，弹出网页链接", ValueFormat::WebAddress, "a web page opened when the installation is done", "https://www.example.com/thanks"},
        {"欢迎页面", "公司名称", ValueFormat::Text, "the company the welcome page names", "示例公司"},
        {"欢迎页面", "网址链接", ValueFormat::WebAddress, "the web link on the welcome page", "https://www.example.com/"},
        {"安装协议", "协议文件", ValueFormat::SupportFile, "the agreement the page shows (.txt, .rtf or .htm)", "D:\\build\\licence.txt"},
        {"软件使用说明", "说明文件", ValueFormat::SupportFile, "the readme the page shows (.txt, .rtf or .htm)", "D:\\build\\readme.txt"},
        {"开始菜单文件夹", "默认文件夹名", ValueFormat::StartMenuName, "the start-menu folder offered", "%产品名称%"},
        {"开始菜单文件夹", "允许用户修改文件夹名称", ValueFormat::YesNo, "the user may change the folder (type or browse)", "是"},
        {"开始菜单文件夹", "显示用户设置选项", ValueFormat::YesNo, "show the option to make no start-menu shortcuts", "是"},
        {"安装文件夹", "默认安装路径", ValueFormat::InstallPath, "the install folder offered (and used by a silent install)", "%PROGRAMFILES%\\%产品名称%"},
        {"安装文件夹", "自动定位默认安装路径", ValueFormat::InstallSearch, "look for an earlier installation's folder first",
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\示例公司\\示例程序,AppPath,1,0,没有找到示例程序。,0,,0"},
        {"安装文件夹", "允许用户修改安装路径", ValueFormat::YesNo, "the user may change the folder (type or browse)", "是"},
        {"安装文件夹", "安装路径不能有中文名称", ValueFormat::YesNo, "refuse a folder with Chinese characters", "否"},
        {"附加任务", "创建桌面快捷方式", ValueFormat::YesNo,
         "make the desktop shortcuts (Location 桌面); the tasks page offers them ticked. Without 是 none is made", "是"},
        {"附加任务", "创建快速启动栏快捷方式", ValueFormat::YesNo,
         "make the quick-launch shortcuts (Location 快速启动栏); the tasks page offers them ticked. Without 是 none is made", "否"},
        {"安装进程", "显示安装图片", ValueFormat::SupportFile, "a picture on the progress page (.jpg .bmp .ico .emf .wmf .png)", "D:\\build\\progress.png"},
        {"安装结束", "启动应用程序", ValueFormat::CaptionAndFile, "a ticked option that starts the application", "运行示例程序,D:\\build\\app.exe"},
        {"安装结束", "设置默认主页", ValueFormat::CaptionAndAddress, "a ticked option that sets the browser's start page", "设为主页,https://www.example.com/"},
        {"安装结束", "启动Readme文件", ValueFormat::CaptionAndFile, "a ticked option that opens an installed readme", "查看说明,D:\\build\\readme.txt"},
        {"Compile", "卸载程序", ValueFormat::Uninstaller, "write the uninstaller, its log and the entry in the list of installed programs (needs UninstallKey)", "启用"},
        {"Compile", "卸载程序名称", ValueFormat::UninstallName, "the uninstaller's name", "卸载 %产品名称%"},
        {"Compile", "卸载程序存放位置", ValueFormat::FolderSpec, "the uninstaller's folder", "操作系统\\默认安装文件夹"},
        {"Compile", "卸载程序快捷方式存放位置", ValueFormat::ShortcutLocation, "where the uninstaller's shortcut goes; empty for none", "开始菜单"},
        {"Compile", "多语言包", ValueFormat::Languages, "the languages of the language pack (FileType 4) the wizard offers", "中文简体,English"},
    };
    std::vector<KeySpec> all;
    for (const SectionSpec& section : Sections()) {
      for (const KeySpec& key : listed) {
        if (std::string(key.Section) == section.Name) all.push_back(key);
      }
      if (section.Page) {
        all.push_back({section.Name, "图片", ValueFormat::Picture,
                       "the page's picture: a JPEG of 511 × 335 pixels whose upper 296 rows stand behind the page", "D:\\build\\page.jpg"});
      }
    }
    return all;
  }();
  return keys;
}

const KeySpec* FindKey(const std::string& section, const std::string& key) {
  for (const KeySpec& spec : Keys()) {
    if (section == spec.Section && key == spec.Key) return &spec;
  }
  return nullptr;
}

const std::vector<WordSpec>& FolderPrefixes() {
  // The prefixes themselves are the installer's own table (text/FolderSpec.h).
  static const std::vector<std::string> words = [] {
    std::vector<std::string> utf8;
    for (const TFolderPrefix& prefix : kFolderPrefixes) utf8.push_back(GbkToUtf8(prefix.Prefix));
    return utf8;
  }();
  static const std::vector<WordSpec> prefixes = [] {
    std::vector<WordSpec> list;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const char* meaning = "";
      switch (kFolderPrefixes[i].Base) {
        case TFolderBase::InstallDir: meaning = "the install folder the user chose (or 默认安装路径)"; break;
        case TFolderBase::ProgramFiles: meaning = "%PROGRAMFILES%"; break;
        case TFolderBase::Windows: meaning = "%WINDIR%"; break;
        case TFolderBase::AppData: meaning = "%APPDATA% (the roaming application data, whatever the words say)"; break;
        case TFolderBase::AllUsers: meaning = "%ALLUSERSPROFILE%"; break;
        case TFolderBase::Fixed: meaning = "nothing: a full path follows (\"指定安装位置\\D:\\Data\")"; break;
        case TFolderBase::Temp: meaning = "%TEMP%"; break;
        case TFolderBase::UserProfile: meaning = "%USERPROFILE%"; break;
        case TFolderBase::SystemDrive: meaning = "%SYSTEMDRIVE% (C:)"; break;
        case TFolderBase::None: break;
      }
      list.push_back({words[i].c_str(), meaning});
    }
    return list;
  }();
  return prefixes;
}

const std::vector<WordSpec>& LocationWords() {
  static const std::vector<WordSpec> words = {
      {"开始菜单", "the Start menu's Programs folder, in the start-menu folder the user chose"},
      {"桌面", "the desktop, when 附加任务/创建桌面快捷方式 is 是 (and the user kept it ticked)"},
      {"快速启动栏", "the quick-launch bar (pinned to the taskbar on Chinese Windows 7), when 附加任务/创建快速启动栏快捷方式 is 是"},
  };
  return words;
}

const std::vector<WordSpec>& RegistryRoots() {
  static const std::vector<WordSpec> words = {
      {"HKEY_CLASSES_ROOT", "HKCR"}, {"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_LOCAL_MACHINE", "HKLM"},
      {"HKEY_USERS", "HKU"},         {"HKEY_CURRENT_CONFIG", "HKCC"},
  };
  return words;
}

const std::vector<WordSpec>& InstallPathMacros() {
  static const std::vector<WordSpec> words = {
      {"%PROGRAMFILES%", "the Program Files folder (of the installer's build: Program Files (x86) for the 32-bit one)"},
      {"%产品名称%", "the product name"},
      {"%WINDIR%", "the Windows folder"},
      {"%SYSTEMDRIVE%", "the system drive (C:)"},
  };
  return words;
}

const std::vector<WordSpec>& RegistryPlaceholders() {
  static const std::vector<WordSpec> words = {
      {"[安装文件夹]", "the install folder; only its first occurrence is replaced"},
      {"[Windwos]", "the Windows folder (spelled so); replaced only when [安装文件夹] does not occur"},
  };
  return words;
}

const std::vector<WordSpec>& InstallSearchItems() {
  static const std::vector<WordSpec> words = {
      {"RegKey", "a key: root key name, \\, subkey (no display name) holding an earlier installation's path"},
      {"RegValue", "the value under RegKey holding a file path; its folder is offered"},
      {"NotifyIfMissing", "1 or 0 (True or False): when nothing is found, show Message"},
      {"AbortIfMissing", "1 or 0: when nothing is found, show Message and quit (exit code 5)"},
      {"Message", "the message"},
      {"SearchDisks", "1 or 0: search the disks for one of FileNames"},
      {"FileNames", "file names to search for, separated by commas (quote the item)"},
      {"SearchSetupDirFirst", "1 or 0: search the installer's own folder first"},
  };
  return words;
}

const std::vector<WordSpec>& FileTypeNotes() {
  static const std::vector<WordSpec> notes = {
      {"0 file", "installed into DestDir under the last part of its FileName; shortcuts and finish actions name it by its FileName"},
      {"1 folder", "DestDir is made (also when it stays empty) and the uninstaller removes it when it is empty; FileName is \"\" and there is no Source"},
      {"2 support file", "never installed: unpacked into a temporary folder while the package loads, for the wizard and the "
                         "loader (agreement, readme, pictures, music); a setting that names its FileName gets the unpacked "
                         "copy's path"},
      {"3 support file in a folder of its own", "unpacked like 2, but into a folder named after the folder its FileName "
                                                "ends in (\"D:\\redist\\vcrt\\vc_redist.exe\" goes to ...\\vcrt\\), so that "
                                                "the files of one component program lie together; a component names its "
                                                "program so"},
      {"4 language pack", "the INI file of the wizard's texts in other languages (LANGUAGES.md); unpacked like 2; only the first counts"},
  };
  return notes;
}

const std::vector<WordSpec>& ValueTypeNotes() {
  static const std::vector<WordSpec> notes = {
      {"0 string (REG_SZ)", "the text; [安装文件夹] and [Windwos] are replaced in ValueName and ValueData"},
      {"1 32-bit number (REG_DWORD)", "hexadecimal digits, most significant first: \"0001F4\" is 500; a leading 0x is "
                                      "allowed; only the low 32 bits are written"},
      {"2 binary (REG_BINARY)", "pairs of hexadecimal digits, one byte each: \"2003E001\" is the bytes 20 03 E0 01; an odd "
                                "count gets a 0 appended"},
  };
  return notes;
}

}  // namespace pkgtool::vocabulary
