// Registry values of the package, the Run key and the browser's start page, read back raw.
#include "InstallActionsSupport.h"
#include "engine/SetupError.h"
#include "win32/GbkWide.h"

namespace engine_test {
namespace {

std::string Bytes(std::initializer_list<std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string SystemRoot() {
  wchar_t root[MAX_PATH] = {};
  GetEnvironmentVariableW(L"SYSTEMROOT", root, MAX_PATH);
  std::string text = wintext::ToGbk(root);
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

DWORD ValueCount(HKEY root, const std::string& subkey) {
  HKEY key = nullptr;
  DWORD values = 0;
  if (RegOpenKeyExW(root, wintext::ToWide(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return values;
}

class RegistryActions : public InstallActionsTest {
 protected:
  void SetUp() override {
    InstallActionsTest::SetUp();
    engine->FParms.InstallDir = "D:\\程序\\示例";
  }
  void TearDown() override {
    DeleteKeyTree(HKEY_CURRENT_USER, "Software\\" + unique);
    DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + unique);
    InstallActionsTest::TearDown();
  }

  TCOMPILE_REG_DATA Record(const std::string& keyPath, const std::string& name, const std::string& data,
                           std::uint8_t type) {
    TCOMPILE_REG_DATA record;
    record.KeyPath = keyPath;
    record.ValueName = name;
    record.ValueData = data;
    record.ValueType = type;
    return record;
  }
};

TEST_F(RegistryActions, ValuesOfEachTypeLandAsStored) {
  struct Case {
    const char* Label;
    std::string KeyPath;  // after the display root
    std::string Name, Data;
    std::uint8_t Type;
    HKEY Root;
    std::string Subkey;  // below Software\<unique> of that root
    std::string StoredName;
    DWORD StoredType;
    std::string StoredBytes;
  };
  const std::string u = unique;
  const std::string systemRoot = SystemRoot();
  ASSERT_FALSE(systemRoot.empty());
  const std::vector<Case> cases = {
      {"install folder in the data", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "Path", "[安装文件夹]\\bin", 0,
       HKEY_CURRENT_USER, "App", "Path", REG_SZ, RegSzBytes("D:\\程序\\示例\\bin")},
      {"install folder in the name", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "[安装文件夹]\\app.exe", "是", 0,
       HKEY_CURRENT_USER, "App", "D:\\程序\\示例\\app.exe", REG_SZ, RegSzBytes("是")},
      {"only the first placeholder", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "List",
       "[安装文件夹];[安装文件夹];[Windwos]", 0, HKEY_CURRENT_USER, "App", "List", REG_SZ,
       RegSzBytes("D:\\程序\\示例;[安装文件夹];[Windwos]")},
      {"Windows folder", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "Sys", "[Windwos]\\system32", 0,
       HKEY_CURRENT_USER, "App", "Sys", REG_SZ, RegSzBytes(systemRoot + "\\system32")},
      {"@ is the default value", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "@", "默认", 0, HKEY_CURRENT_USER,
       "App", "", REG_SZ, RegSzBytes("默认")},
      {"32 bits kept of nine digits", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "All", "FFFFFFFFF", 1,
       HKEY_CURRENT_USER, "App", "All", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"0x10 is 16", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "Sixteen", "0x10", 1, HKEY_CURRENT_USER, "App",
       "Sixteen", REG_DWORD, Bytes({16, 0, 0, 0})},
      {"@ is a plain name for numbers", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "@", "1", 1, HKEY_CURRENT_USER,
       "App", "@", REG_DWORD, Bytes({1, 0, 0, 0})},
      {"odd digit count padded", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "[安装文件夹]", "ABC", 2,
       HKEY_CURRENT_USER, "App", "[安装文件夹]", REG_BINARY, Bytes({0xAB, 0xC0})},
      {"empty binary", "HKEY_CURRENT_USER\\Software\\" + u + "\\App", "Empty", "", 2, HKEY_CURRENT_USER, "App", "Empty",
       REG_BINARY, ""},
      {"machine root", "HKEY_LOCAL_MACHINE\\SOFTWARE\\" + u + "\\Vendor\\App", "V", "1", 0, HKEY_LOCAL_MACHINE,
       "Vendor\\App", "V", REG_SZ, RegSzBytes("1")},
      {"root name in lower case", "hkey_local_machine\\SOFTWARE\\" + u + "\\Lower", "V", "2", 0, HKEY_LOCAL_MACHINE,
       "Lower", "V", REG_SZ, RegSzBytes("2")},
      {"unknown root name", "HKEY_ELSEWHERE\\Software\\" + u + "\\Fallback", "V", "3", 0, HKEY_CURRENT_USER, "Fallback",
       "V", REG_SZ, RegSzBytes("3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TCOMPILE_REG_DATA record = Record("我的电脑\\" + c.KeyPath, c.Name, c.Data, c.Type);
    engine->WriteRegValue(record);
    const std::string subkey = (c.Root == HKEY_LOCAL_MACHINE ? "SOFTWARE\\" : "Software\\") + u + "\\" + c.Subkey;
    RawValue value = ReadRawValue(c.Root, subkey, c.StoredName);
    ASSERT_TRUE(value.Exists);
    EXPECT_EQ(value.Type, c.StoredType);
    EXPECT_EQ(value.Bytes, c.StoredBytes);
    // The run logs the record's name as written: string records carry it replaced.
    EXPECT_EQ(record.ValueName, c.Type == 0 ? (c.Name == "@" ? "@" : c.StoredName) : c.Name);
  }
}

TEST_F(RegistryActions, KeyOnlyRecordsAndOtherTypesCreateTheKeyAlone) {
  TCOMPILE_REG_DATA keyOnly = Record("我的电脑\\HKEY_CURRENT_USER\\Software\\" + unique + "\\KeyOnly", "", "x", 0);
  engine->WriteRegValue(keyOnly);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\" + unique + "\\KeyOnly"));
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, "Software\\" + unique + "\\KeyOnly"), 0u);

  TCOMPILE_REG_DATA otherType = Record("我的电脑\\HKEY_CURRENT_USER\\Software\\" + unique + "\\Other", "V", "1", 7);
  engine->WriteRegValue(otherType);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\" + unique + "\\Other"));
  EXPECT_EQ(ValueCount(HKEY_CURRENT_USER, "Software\\" + unique + "\\Other"), 0u);
}

// The uninstaller drops empty pieces of a logged key path; the value must be written to that key
// (not passed to Windows with the empty pieces in it), or the uninstaller would remove a value of
// the same name from a key the installer never wrote.
TEST_F(RegistryActions, KeyPathsWithEmptyPiecesWriteToTheKeyTheUninstallerRemovesFrom) {
  for (const std::string& keyPath : {"我的电脑\\HKEY_CURRENT_USER\\Software\\\\" + unique + "\\\\Doubled",
                                     "我的电脑\\HKEY_CURRENT_USER\\Software\\" + unique + "\\Doubled\\"}) {
    RegDeleteKeyW(HKEY_CURRENT_USER, wintext::ToWide("Software\\" + unique + "\\Doubled").c_str());
    TCOMPILE_REG_DATA record = Record(keyPath, "V", "written", 0);
    engine->WriteRegValue(record);
    EXPECT_EQ(ReadRawValue(HKEY_CURRENT_USER, "Software\\" + unique + "\\Doubled", "V").Exists, true) << keyPath;
  }
}

// With no subkey after the root name, the root's own name becomes the subkey.
TEST_F(RegistryActions, KeyPathOfOnlyARootNamesASubkeyAfterIt) {
  const std::string rootName = "HKEY_CURRENT_USER";
  TCOMPILE_REG_DATA record = Record(unique + "\\" + rootName, "V", "1", 0);
  engine->WriteRegValue(record);
  EXPECT_TRUE(ReadRawValue(HKEY_CURRENT_USER, rootName, "V").Exists);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, L"V");
    RegCloseKey(key);
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, L"HKEY_CURRENT_USER");
}

TEST_F(RegistryActions, KeyThatCannotBeCreatedIsPassedOverSilently) {
  // A key name longer than the registry allows (255 characters).
  TCOMPILE_REG_DATA record =
      Record("我的电脑\\HKEY_CURRENT_USER\\Software\\" + unique + "\\" + std::string(300, 'k'), "V", "1", 0);
  EXPECT_NO_THROW(engine->WriteRegValue(record));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\" + unique + "\\" + std::string(300, 'k')));
}

// The registry refuses a value name longer than it allows (16383 characters) once the key is
// open: the error names the key and the value and ends the run.
TEST_F(RegistryActions, ValueRefusedAfterTheKeyOpenedThrowsNamingKeyAndValue) {
  const std::string keyPath = "我的电脑\\HKEY_CURRENT_USER\\Software\\" + unique + "\\Refused";
  for (std::uint8_t type : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(int(type));
    TCOMPILE_REG_DATA record = Record(keyPath, "值" + std::string(17000, 'v'), "1", type);
    try {
      engine->WriteRegValue(record);
      ADD_FAILURE() << "no error";
    } catch (const SetupError& error) {
      EXPECT_NE(std::string(error.what()).find(keyPath), std::string::npos);
      EXPECT_NE(std::string(error.what()).find("值vvv"), std::string::npos);
    }
  }
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\" + unique + "\\Refused"));
  // The Run key's value is named by the file name.
  EXPECT_THROW(TInstallWizard::AddAutoRun("C:\\" + std::string(17000, 'a') + ".exe"), SetupError);
}

TEST_F(RegistryActions, RunKeyValueIsQuotedWhenThePathHoldsABlank) {
  const std::string runKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct Case {
    std::string Path, Name, Data;
  };
  const std::vector<Case> cases = {
      {"C:\\Program Files\\示例\\" + unique + "a.exe", unique + "a.exe",
       "\"C:\\Program Files\\示例\\" + unique + "a.exe\""},
      {"D:\\示例\\" + unique + "b.exe", unique + "b.exe", "D:\\示例\\" + unique + "b.exe"},
  };
  for (const Case& c : cases) {
    TInstallWizard::AddAutoRun(c.Path);
    RawValue value = ReadRawValue(HKEY_LOCAL_MACHINE, runKey, c.Name);
    EXPECT_EQ(value.Type, static_cast<DWORD>(REG_SZ)) << c.Path;
    EXPECT_EQ(value.Bytes, RegSzBytes(c.Data)) << c.Path;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wintext::ToWide(runKey).c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, wintext::ToWide(c.Name).c_str());
      RegCloseKey(key);
    }
  }
}

TEST_F(RegistryActions, StartPageIsWritten) {
  const std::string address = "http://example.com/" + unique;
  TInstallWizard::WriteStartPage(address);
  RawValue value = ReadRawValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page");
  EXPECT_EQ(value.Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value.Bytes, RegSzBytes(address));
}

}  // namespace
}  // namespace engine_test
