// The checks of meaning, as an author meets them: each mistake made in a manifest that is sound
// otherwise gets its error or warning, at the file, line and column of the field it is about.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GbkConversion.h"
#include "Manifest.h"
#include "PkgtoolTestSupport.h"

using pkgtool_test::ScratchFolder;

namespace {

// One record a line, so that a case's line and the column of its field can be told.
const char kBase[] = R"({
  "UninstallKey": "5B0C6E2A-3F1D-4C8B-9E7A-2D4F6A8C0E1B",
  "Settings": [
    {"Section": "", "Key": "产品名称", "Value": "测试", "Kind": 0},
    {"Section": "安装文件夹", "Key": "默认安装路径", "Value": "%PROGRAMFILES%\\%产品名称%", "Kind": 1},
    {"Section": "附加任务", "Key": "创建桌面快捷方式", "Value": "是", "Kind": 1},
    {"Section": "Compile", "Key": "卸载程序", "Value": "启用", "Kind": 2},
    {"Section": "Compile", "Key": "卸载程序名称", "Value": "卸载 %产品名称%", "Kind": 2},
    {"Section": "Compile", "Key": "卸载程序存放位置", "Value": "操作系统\\默认安装文件夹", "Kind": 2}<Settings>
  ],
  "Files": [
    {"FileName": "D:\\dist\\app.exe", "DestDir": "操作系统\\默认安装文件夹", "Flags": 4, "Source": "dist/app.exe"},
    {"FileName": "D:\\dist\\licence.txt", "FileType": 2, "Source": "licence.txt"},
    {"FileName": "D:\\dist\\licence-utf8.txt", "FileType": 2, "Source": "licence-utf8.txt"},
    {"FileName": "D:\\redist\\vcrt\\vc.exe", "FileType": 3, "Source": "redist/vc.exe"},
    {"FileName": "English.ini", "FileType": 4, "Source": "English.ini"}<Files>
  ],
  "Registry": [<Registry>],
  "Shortcuts": [<Shortcuts>],
  "Components": [<Components>]
}
)";

// One mistake and the finding it must cause. The mistake is made by adding `record` to an array,
// by a replacement in the base, or by both: the case of the UTF-8 language pack adds a setting and
// also swaps the pack's source file. ManifestText builds the text from these fields, and Place
// works out from `at` and `pointer` where the finding has to point, so no case spells out a line
// or column.
struct Case {
  const char* mistake;
  const char* array;     // where `record` goes, at the end ("" for none)
  const char* record;
  const char* find;      // a text of the base replaced by `replace` ("" for none)
  const char* replace;
  const char* pointer;   // the JSON pointer the finding names
  const char* at;        // a text on the line the finding points at ("": the record or the replacement)
  // True if the manifest has to be refused, false if it has to load with a warning. It also
  // decides whether the expected line contains "warning: ".
  bool error;
  const char* message;   // a part of the message
};

// Changes the first occurrence only. `text` is taken by value, so the caller's string stays as it
// was.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // A text that is gone from the base must stop the test; otherwise the case would run on an
  // unchanged manifest, and its failure would point at pkgtool instead of at the table.
  if (at == std::string::npos) throw std::logic_error("no " + from + " in the manifest");
  return text.replace(at, from.size(), to);
}

// The replacement runs before the record is inserted, so `find` can only hit the base itself. Then
// each slot is filled or emptied. The base has six settings and five files, which makes an added
// setting /Settings/6 and an added file /Files/5; in the three other arrays the record gets index
// 0.
std::string ManifestText(const Case& c) {
  std::string text = kBase;
  if (*c.find != '\0') text = Replaced(text, c.find, c.replace);
  // All five slots have to go, also in a case that adds nothing, because a leftover such as
  // <Files> would make the text invalid JSON.
  for (const char* array : {"Settings", "Files", "Registry", "Shortcuts", "Components"}) {
    const std::string slot = std::string("<") + array + ">";
    // Settings and Files already hold records, so an addition needs a comma before it; the other
    // arrays are empty, and a comma there would be a syntax error.
    const bool filled = std::string(array) == "Settings" || std::string(array) == "Files";
    std::string insert;
    // The line breaks put the record on a line of its own, which Place relies on: it looks for a
    // field's name within one line and takes the first match. With four spaces of indent the
    // record's brace is in column 5.
    if (std::string(array) == c.array) insert = (filled ? ",\n    " : "\n    ") + std::string(c.record) + (filled ? "" : "\n  ");
    text = Replaced(text, slot, insert);
  }
  return text;
}

// "LINE:COLUMN" of the value a finding points at: the value of the pointer's last field on the
// line that holds `at`, or that line's record for a pointer that ends in an index.
std::string Place(const std::string& text, const std::string& at, const std::string& pointer) {
  const std::size_t found = text.find(at);
  // `at` has to be unique, or the result would be the place of whichever line came first. A case
  // whose text also occurs elsewhere has to give a longer one.
  if (found == std::string::npos || text.find(at, found + 1) != std::string::npos) throw std::logic_error("not one " + at);
  // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text.
  const std::size_t lineStart = text.rfind('\n', found) + 1;
  const std::size_t lineEnd = text.find('\n', found);
  const std::string lineText = text.substr(lineStart, lineEnd - lineStart);
  std::size_t line = 1;
  for (std::size_t i = 0; i < lineStart; ++i) line += text[i] == '\n';
  // The part after the last slash: "6" for /Settings/6, "Value" for /Settings/6/Value.
  const std::string field = pointer.substr(pointer.rfind('/') + 1);
  std::size_t value = lineText.find('{');
  // A part with a character that is no digit is a field name; digits alone leave the record's
  // brace as the place.
  if (field.find_first_not_of("0123456789") != std::string::npos) {
    const std::size_t name = lineText.find("\"" + field + "\": ");
    if (name == std::string::npos) throw std::logic_error("no " + field + " on the line of " + at);
    // The 4 covers two quotes, the colon and the space, so the value of Name starts 4 + 4 = 8
    // bytes after the name's opening quote. The search above asks for exactly this spacing, and
    // the manifest texts have to keep to it.
    value = name + field.size() + 4;
  }
  std::size_t column = 1;
  // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) add nothing. In the shortcut
  // record named A:B, the six bytes of 桌面 take two columns, so the value of Name is in column 32
  // and not 36.
  for (std::size_t i = 0; i < value; ++i) column += (static_cast<unsigned char>(lineText[i]) & 0xC0) != 0x80;
  return std::to_string(line) + ":" + std::to_string(column);
}

// Gives each test a scratch folder with the source files the manifests name. Their content matters
// as well as their presence, because some cases turn on what a file holds, such as its encoding.
class Checks : public ::testing::Test {
 protected:
  Checks() {
    std::filesystem::create_directories(folder / "dist");
    std::filesystem::create_directories(folder / "redist");
    pkgtool_test::WriteText(folder / "dist/app.exe", "MZ app");
    pkgtool_test::WriteText(folder / "redist/vc.exe", "MZ runtime");
    // The same words in two encodings. The base packs both files without a finding; the UTF-8
    // copy, which has no byte-order mark, becomes a mistake once the setting 协议文件 names it.
    pkgtool_test::WriteText(folder / "licence.txt", pkgtool::Utf8ToGbk("软件许可协议"));
    pkgtool_test::WriteText(folder / "licence-utf8.txt", "软件许可协议");
    // The base packs this GBK file; the UTF-8 copy below comes in only through the case that swaps
    // the source. [Language] lists 中文简体 and English, so a setting that asks for Deutsch names a
    // language the pack lacks.
    pkgtool_test::WriteText(folder / "English.ini", pkgtool::Utf8ToGbk("[Language]\r\n中文简体=中文简体\r\nEnglish=English\r\n"));
    pkgtool_test::WriteText(folder / "English-utf8.ini", "[Language]\r\n中文简体=中文简体\r\nEnglish=English\r\n");
  }

  // Every line pkgtool gives about the manifest: the errors, then the warnings.
  std::vector<std::string> Findings(const std::string& text, bool& accepted) {
    // Each call overwrites the same app.json, so findings from different cases of a test start
    // with the same path.
    pkgtool_test::WriteText(folder / "app.json", text);
    // Both ways out set `accepted`, whatever the caller put in it. Only ManifestError counts as a
    // refusal; another exception passes through and fails the test.
    try {
      const pkgtool::BuildManifest manifest = pkgtool::LoadManifest(folder / "app.json");
      accepted = true;
      return manifest.Warnings;
    } catch (const pkgtool::ManifestError& error) {
      accepted = false;
      std::vector<std::string> lines = error.Lines;
      // The errors stay in front, so findings[0] of a refused manifest is its first error, on
      // which the test of broken JSON relies.
      lines.insert(lines.end(), error.Warnings.begin(), error.Warnings.end());
      return lines;
    }
  }

  // Constructed before the constructor's body runs, although it is declared last, so the body can
  // already write into it.
  ScratchFolder folder;
};

}  // namespace

// Guards the table below: each of its cases starts from the base, so a finding here could turn up
// in them too without being their mistake.
TEST_F(Checks, TheBaseManifestHasNoFinding) {
  bool accepted = false;
  // With its texts all empty, the case makes ManifestText do nothing but take out the slots.
  const std::vector<std::string> findings = Findings(ManifestText({"", "", "", "", "", "", "", false, ""}), accepted);
  EXPECT_TRUE(accepted);
  // One failure for each finding, so that a broken base shows them all in one run.
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

TEST_F(Checks, EachMistakeIsReportedWhereItIs) {
  // Records are raw strings and hold their backslashes doubled, as a manifest file does: D:\\dist
  // in a record is the path D:\dist. Messages that are ordinary literals write one backslash as
  // two, so they match the decoded path. The flag values are sums: 1040 is 0x0400 + 0x0010, the
  // two that contradict each other, and 6 is the 0x0004 of the base plus 0x0002, the bit the
  // warning names.
  const Case cases[] = {
      {"an Inno Setup constant for the install folder", "Files",
       R"({"FileName": "D:\\dist\\docs\\a.txt", "DestDir": "{app}\\docs", "Source": "licence.txt"})", "", "",
       "/Files/5/DestDir", "", true,
       "“{app}\\docs” begins with no folder prefix the installer knows, so the file would go to a folder relative to "
       "the installer's working folder; for {app} write 操作系统\\默认安装文件夹"},
      {"a relative destination", "Files", R"({"FileName": "", "DestDir": "docs", "FileType": 1})", "", "",
       "/Files/5/DestDir", "", true, "“docs” begins with no folder prefix"},
      {"a misspelt folder prefix", "Files", R"({"FileName": "", "DestDir": "操作系统\\默认安装目录", "FileType": 1})", "", "",
       "/Files/5/DestDir", "", true, "(did you mean 操作系统\\默认安装文件夹?)"},
      {"a fixed place without a drive", "Files", R"({"FileName": "", "DestDir": "指定安装位置\\", "FileType": 1})", "", "",
       "/Files/5/DestDir", "", true, "指定安装位置\\ must be followed by a full path"},
      {"a fixed place", "Files", R"({"FileName": "", "DestDir": "指定安装位置\\D:\\Data", "FileType": 1})", "", "",
       "/Files/5/DestDir", "", false, "the uninstaller leaves what goes there"},
      {"a macro in a destination", "Files", R"({"FileName": "", "DestDir": "操作系统\\默认安装文件夹\\%产品名称%", "FileType": 1})",
       "", "", "/Files/5/DestDir", "", true, "“%产品名称%” is not replaced"},
      {"an environment variable in the install path", "", "", R"("%PROGRAMFILES%\\%产品名称%")",
       R"("%LOCALAPPDATA%\\Programs\\%产品名称%")", "/Settings/1/Value", "", true,
       "“%LOCALAPPDATA%” stays as written: only a whole piece %PROGRAMFILES%, %产品名称%, %WINDIR% or %SYSTEMDRIVE% is replaced"},
      {"a macro inside a piece of the install path", "", "", R"("%PROGRAMFILES%\\%产品名称%")", R"("%PROGRAMFILES%\\%产品名称% 2")",
       "/Settings/1/Value", "", true, "“%产品名称% 2” stays as written"},
      {"a relative install path", "", "", R"("%PROGRAMFILES%\\%产品名称%")", R"("Programs\\%产品名称%")", "/Settings/1/Value",
       "\"Programs", true, "is not a full path"},
      {"a registry path without the display name", "Registry",
       R"({"KeyPath": "HKLM\\SOFTWARE\\我的公司", "ValueName": "a", "ValueData": "b"})", "", "", "/Registry/0/KeyPath",
       R"("KeyPath")", true,
       "names no root key in its second piece, so the installer would write under HKEY_CURRENT_USER; a KeyPath is a "
       "display name the installer skips, a root key (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS, "
       "HKEY_CURRENT_CONFIG) and the subkey (did you mean 我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\我的公司?)"},
      {"a short root key name", "Registry", R"({"KeyPath": "我的电脑\\HKCU\\Software\\X", "ValueName": ""})", "", "",
       "/Registry/0/KeyPath", "", true, "(did you mean 我的电脑\\HKEY_CURRENT_USER\\Software\\X?)"},
      {"a number that is not hexadecimal", "Registry",
       R"({"KeyPath": "我的电脑\\HKEY_CURRENT_USER\\Software\\X", "ValueName": "n", "ValueData": "12G", "ValueType": 1})", "", "",
       "/Registry/0/ValueData", "", true, "“12G” is not hexadecimal"},
      {"data without a value name", "Registry",
       R"({"KeyPath": "我的电脑\\HKEY_CURRENT_USER\\Software\\X", "ValueName": "", "ValueData": "lost"})", "", "",
       "/Registry/0/ValueData", "", false, "is not written: without a ValueName the entry only makes the key"},
      {"the placeholder spelt as Windows is", "Registry",
       R"({"KeyPath": "我的电脑\\HKEY_CURRENT_USER\\Software\\X", "ValueName": "w", "ValueData": "[Windows]\\x"})", "", "",
       "/Registry/0/ValueData", "", false, "the installer replaces [Windwos], spelled so"},
      {"a location word in English", "Shortcuts", R"({"Location": "Desktop", "Name": "A", "Target": "D:\\dist\\app.exe"})", "", "",
       "/Shortcuts/0/Location", "", true, "“Desktop” is not a location word, so the installer makes no shortcut"},
      {"a target beside the package's files that is not packed", "Shortcuts",
       R"({"Location": "桌面", "Name": "A", "Target": "D:\\dist\\nothere.exe"})", "", "", "/Shortcuts/0/Target", "", true,
       "“D:\\dist\\nothere.exe” names no file of the package, though it lies among the package's files"},
      {"a target in other letter case", "Shortcuts", R"({"Location": "桌面", "Name": "A", "Target": "D:\\DIST\\APP.EXE"})", "", "",
       "/Shortcuts/0/Target", "", true, "is written otherwise than the FileName of /Files/0"},
      {"a target on the user's machine", "Shortcuts",
       R"({"Location": "开始菜单", "Name": "记事本", "Target": "C:\\Windows\\notepad.exe"})", "", "", "/Shortcuts/0/Target",
       R"("Target")", false, "names no file of the package: it stays as written, a path on the user's machine"},
      {"a support file as target", "Shortcuts", R"({"Location": "桌面", "Name": "A", "Target": "D:\\dist\\licence.txt"})", "", "",
       "/Shortcuts/0/Target", "", true, "is a support file (/Files/1, FileType 2), which is unpacked"},
      {"a web address in a link", "Shortcuts", R"({"Location": "桌面", "Name": "A", "Target": "https://www.example.com/"})", "", "",
       "/Shortcuts/0/Target", "", true, "a web address needs an Internet shortcut (Kind 1)"},
      {"a quick-launch shortcut nobody makes", "Shortcuts",
       R"({"Location": "快速启动栏", "Name": "A", "Target": "D:\\dist\\app.exe"})", "", "", "/Shortcuts/0/Location",
       R"("Location")", false, "the installer makes 快速启动栏 shortcuts only when the setting 附加任务/创建快速启动栏快捷方式 is 是"},
      {"a shortcut name Windows refuses", "Shortcuts", R"({"Location": "桌面", "Name": "A:B", "Target": "D:\\dist\\app.exe"})", "",
       "", "/Shortcuts/0/Name", "", true, "cannot be a shortcut's name"},
      {"a misspelt key", "Settings", R"({"Section": "", "Key": "产品名", "Value": "X", "Kind": 0})", "", "", "/Settings/6/Key",
       R"("Key": "产品名")", true, "the installer never reads “产品名” in the general settings (Section \"\") (did you mean 产品名称?)"},
      {"a misspelt page", "Settings", R"({"Section": "安装协义", "Key": "", "Value": "", "Kind": 3})", "", "",
       "/Settings/6/Section", "", true, "“安装协义” is no page of the wizard (did you mean 安装协议?)"},
      {"a misspelt section", "Settings", R"({"Section": "安装文件", "Key": "允许用户修改安装路径", "Value": "是", "Kind": 1})", "", "",
       "/Settings/6/Section", "", true, "(did you mean 安装文件夹?)"},
      {"a key of another section", "Settings", R"({"Section": "", "Key": "协议文件", "Value": "D:\\dist\\licence.txt", "Kind": 0})",
       "", "", "/Settings/6/Key", "", true, "it belongs in section 安装协议"},
      {"a section the installer never reads", "Settings", R"({"Section": "MyBuilder", "Key": "Output", "Value": "x", "Kind": 2})",
       "", "", "/Settings/6/Section", "", false, "the installer reads no setting in the section"},
      {"a setting given twice", "Settings", R"({"Section": "", "Key": "产品名称", "Value": "另一个", "Kind": 0})", "", "",
       "/Settings/6", "", false, "is given again: the installer reads only the first, /Settings/0"},
      {"yes in English", "Settings", R"({"Section": "安装文件夹", "Key": "允许用户修改安装路径", "Value": "yes", "Kind": 1})", "",
       "", "/Settings/6/Value", "", true, "“yes” counts as no: only 是 is yes"},
      {"the uninstaller enabled with 是", "", "", R"("Value": "启用")", R"("Value": "是")", "/Settings/3/Value",
       R"("Value": "是", "Kind": 2)", true, "only 启用 enables it"},
      {"an agreement that names no packed file", "Settings",
       R"({"Section": "安装协议", "Key": "协议文件", "Value": "D:\\dist\\licence.rtf", "Kind": 1})", "", "", "/Settings/6/Value",
       R"("Value": "D:\\dist\\licence.rtf")", true, "names no file of the package"},
      {"an agreement that is installed, not a support file", "Settings",
       R"({"Section": "安装协议", "Key": "协议文件", "Value": "D:\\dist\\app.exe", "Kind": 1})", "", "", "/Settings/6/Value",
       R"("Value": "D:\\dist\\app.exe")", true, "is a file to install (/Files/0)"},
      {"an agreement in UTF-8 without a byte-order mark", "Settings",
       R"({"Section": "安装协议", "Key": "协议文件", "Value": "D:\\dist\\licence-utf8.txt", "Kind": 1})", "", "",
       "/Settings/6/Value", "", true,
       "“licence-utf8.txt” is UTF-8 without a byte-order mark; the installer reads such a file as GBK and would show it "
       "garbled: save it as UTF-8 with a byte-order mark"},
      {"an agreement page without its file", "Settings", R"({"Section": "安装协议", "Key": "", "Value": "", "Kind": 3})", "", "",
       "/Settings", R"("Settings")", false, "the page 安装协议 is listed, but 安装协议/协议文件 names no file: the page would be blank"},
      {"a finish action without its file", "Settings", R"({"Section": "安装结束", "Key": "启动应用程序", "Value": "运行", "Kind": 1})",
       "", "", "/Settings/6/Value", "", true, "needs a caption, a comma and the file"},
      {"a finish action naming no packed file", "Settings",
       R"({"Section": "安装结束", "Key": "启动应用程序", "Value": "运行,D:\\dist\\run.exe", "Kind": 1})", "", "",
       "/Settings/6/Value", "", true, "names no file of the package"},
      {"a start-menu folder with the macro inside", "Settings",
       R"({"Section": "开始菜单文件夹", "Key": "默认文件夹名", "Value": "%产品名称%\\工具", "Kind": 1})", "", "",
       "/Settings/6/Value", "", true, "%产品名称% is replaced only when it is the whole value"},
      {"an install-folder search of seven items", "Settings",
       R"({"Section": "安装文件夹", "Key": "自动定位默认安装路径", "Value": "HKEY_LOCAL_MACHINE\\SOFTWARE\\X,Path,1,0,没有,0,", "Kind": 1})",
       "", "", "/Settings/6/Value", "", true, "holds 7 items; the installer reads eight"},
      {"an install-folder search flag that is no number", "Settings",
       R"({"Section": "安装文件夹", "Key": "自动定位默认安装路径", "Value": "HKEY_LOCAL_MACHINE\\SOFTWARE\\X,Path,yes,0,没有,0,,0", "Kind": 1})",
       "", "", "/Settings/6/Value", "", true, "the installer stops loading the package"},
      {"a language the pack does not list", "Settings", R"({"Section": "Compile", "Key": "多语言包", "Value": "中文简体,Deutsch", "Kind": 2})",
       "", "", "/Settings/6/Value", "", true, "“Deutsch” is not listed in the language pack's section [Language]"},
      {"a language pack in UTF-8", "Settings", R"({"Section": "Compile", "Key": "多语言包", "Value": "中文简体,English", "Kind": 2})",
       R"("Source": "English.ini")", R"("Source": "English-utf8.ini")", "/Files/4/Source", R"("Source": "English-utf8.ini")", true,
       "is not GBK text: the installer reads it as GBK"},
      {"a placeholder of the starter", "Settings",
       R"({"Section": "", "Key": "作者网站", "Value": "TODO: the publisher's web site", "Kind": 0})", "", "", "/Settings/6/Value",
       R"("Value": "TODO)", true, "a value left by pkgtool new to fill in: the publisher's web site"},
      {"a component of a support file that is no folder of its own", "Components",
       R"({"Name": "运行库", "FileName": "D:\\dist\\licence.txt"})", "", "", "/Components/0/FileName", "", true,
       "whose FileType 2 the installer does not unpack for a component: give it FileType 3"},
      {"a component naming no packed file", "Components", R"({"Name": "运行库", "FileName": "redist\\vc.exe"})", "", "",
       "/Components/0/FileName", "", true, "names no file of the package"},
      {"a component's check key with a display name", "Components",
       R"({"Name": "运行库", "FileName": "D:\\redist\\vcrt\\vc.exe", "CheckKey": "我的电脑\\HKEY_LOCAL_MACHINE\\SOFTWARE\\VC"})", "",
       "", "/Components/0/CheckKey", "", true, "(did you mean HKEY_LOCAL_MACHINE\\SOFTWARE\\VC?)"},
      {"flags that contradict each other", "", "", R"("Flags": 4)", R"("Flags": 1040)", "/Files/0/Flags", "", true,
       "0x0400 CFF_REGFILE and 0x0010 CFF_SELFINSTALL contradict each other"},
      {"a bit that is no flag", "", "", R"("Flags": 4)", R"("Flags": 6)", "/Files/0/Flags", "", false,
       "0x0002 is no flag"},
  };
  // The checks in the loop are EXPECTs, so a failing case does not keep the later ones from
  // running. A std::logic_error from Replaced or Place does end the test, since it means the table
  // itself no longer fits the base.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mistake);
    const std::string text = ManifestText(c);
    bool accepted = false;
    const std::vector<std::string> findings = Findings(text, accepted);
    // Severity is checked on its own: an error has to refuse the manifest, while a warning alone
    // must let it load.
    EXPECT_EQ(accepted, !c.error);
    // Without `at` the record is looked up, or else the replacement. Some cases need `at` because
    // neither would do: the blank agreement page is reported at the Settings array, 3:15, and not
    // at the added record; and the uninstaller's value 是 has to be looked up together with its
    // Kind, because the desktop shortcut setting holds the same value.
    const std::string at = *c.at != '\0' ? c.at : *c.array != '\0' ? c.record : c.replace;
    // For the repeated 产品名称 this is the path of app.json followed by ":10:5: warning: /Settings/6:
    // ". The colon after the pointer keeps a finding about /Settings/6/Value from passing as one
    // about /Settings/6.
    const std::string expected = (folder.Path() / "app.json").string() + ":" + Place(text, at, c.pointer) + ": " +
                                 (c.error ? "" : "warning: ") + c.pointer + ": ";
    // One matching finding is enough, and others may stand beside it. The place and pointer must
    // open the line, while the message may come anywhere in it.
    bool found = false;
    for (const std::string& finding : findings) {
      found = found || (finding.compare(0, expected.size(), expected) == 0 && finding.find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << "expected " << expected << "..." << c.message << "\nfound:\n"
                       << [&] {
                            // Runs only when the expectation fails, since gtest evaluates the
                            // streamed operands only then.
                            std::string all;
                            for (const std::string& finding : findings) all += finding + "\n";
                            return all;
                          }();
  }
}

// A manifest that is no UTF-8 JSON is named so, where it stops being so, in plain words.
TEST_F(Checks, TextThatIsNoUtf8JsonIsReportedWhereItGoesWrong) {
  const struct {
    const char* mistake;
    // A std::string and not a char pointer, because the UTF-16 texts contain zero bytes. They are
    // built with their length, 6; without it they would end at the first zero.
    std::string text;
    const char* place;
    const char* message;
  } cases[] = {
      {"GBK text", "{\n  \"UninstallKey\": \"" + pkgtool::Utf8ToGbk("产品") + "\"\n}", "2:20",
       "the manifest is not UTF-8: it looks like GBK (code page 936) text; save it as UTF-8"},
      {"UTF-16 with its mark", std::string("\xFF\xFE{\0}\0", 6), "1:1", "the manifest is UTF-16 (little-endian) text: save it as UTF-8"},
      {"UTF-16 without a mark", std::string("{\0\n\0}\0", 6), "1:1", "looks like UTF-16 text (without a byte-order mark)"},
      {"a single backslash", "{\n  \"Files\": [{\"FileName\": \"D:\\dist\\app.exe\"}]\n}", "2:29",
       "not valid JSON: \"\\d\" is no escape"},
      {"a comma after the last field", "{\n  \"Settings\": [],\n}", "3:1", "a comma before }: JSON allows no comma after the last field"},
      {"a missing comma", "{\n  \"Settings\": []\n  \"Files\": []\n}", "3:3", "a comma is missing before this field"},
      {"a comment", "{\n  // mine\n}", "2:3", "JSON has no comments"},
      {"a field given twice", "{\n  \"Files\": [],\n  \"Files\": []\n}", "3:3", "the field \"Files\" is given twice (first on line 2, column 3)"},
      {"an unclosed text", "{\n  \"UninstallKey\": \"abc\n}", "2:19", "this text in double quotes is not closed before the end of its line"},
      {"a hexadecimal number", "{\n  \"Files\": [{\"Flags\": 0x104}]\n}", "2:23", "JSON numbers are decimal"},
      {"an empty file", "", "1:1", "the manifest is empty"},
      {"an unknown field", "{\n  \"Settings\": [{\"Sektion\": \"\"}]\n}", "2:17", "/Settings/0/Sektion: unknown field (did you mean Section?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mistake);
    bool accepted = true;
    const std::vector<std::string> findings = Findings(c.text, accepted);
    EXPECT_FALSE(accepted);
    // findings[0] is read next, so an empty list has to end the test here.
    ASSERT_FALSE(findings.empty());
    // Ends after the place, without a pointer, because text that does not parse has no field to
    // name. The unknown field does parse, and its case carries the pointer in `message` instead.
    const std::string expected = (folder.Path() / "app.json").string() + ":" + c.place + ": ";
    // Only the first finding is compared, so later ones that follow from the same mistake do not
    // matter. substr copes with a line shorter than the expected start.
    EXPECT_EQ(findings[0].substr(0, expected.size()), expected) << findings[0];
    EXPECT_NE(findings[0].find(c.message), std::string::npos) << findings[0];
  }
}

// --strict: what may be meant stops the build too.
TEST_F(Checks, StrictCountsWarningsAsErrors) {
  // A mistake that only warns, like the table's case of a target on the user's machine. Place is
  // not used here, so `pointer`, `at` and `message` stay empty.
  const std::string text = ManifestText({"", "Shortcuts", R"({"Location": "桌面", "Name": "记事本", "Target": "C:\\Windows\\notepad.exe"})",
                                         "", "", "", "", false, ""});
  pkgtool_test::WriteText(folder / "app.json", text);
  // Without the option the same file loads with exactly one warning, which shows that the refusal
  // below comes from Strict alone.
  EXPECT_EQ(pkgtool::LoadManifest(folder / "app.json").Warnings.size(), 1u);
  pkgtool::ManifestOptions strict;
  strict.Strict = true;
  try {
    pkgtool::LoadManifest(folder / "app.json", strict);
    FAIL() << "accepted";
  } catch (const pkgtool::ManifestError& error) {
    // The warning has to arrive in Lines, as the only error there. This is an ASSERT because
    // Lines[0] is read next.
    ASSERT_EQ(error.Lines.size(), 1u);
    EXPECT_NE(error.Lines[0].find(": /Shortcuts/0/Target: "), std::string::npos) << error.Lines[0];
    // Once it counts as an error, the line must no longer carry the "warning: " mark, while its
    // pointer stays.
    EXPECT_EQ(error.Lines[0].find("warning"), std::string::npos);
  }
}
