// A run that fails leaves the machine as it was: the rollback from its undo record, in-process
// under Wine. Chinese literals are GBK at run time.
#include "EngineTestSupport.h"

#include <shlobj.h>

#include <map>
#include <optional>
#include <random>

#include "engine/SetupCommandLine.h"
#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"
#include "win32/UndoReplay.h"
#include "win32/WriteTrust.h"

namespace engine_test {
namespace {

constexpr std::uint16_t kOverwrite = format::CFF_OVERWRITE;

struct TItem {
  bool Exists = false;
  DWORD Attributes = 0;
  FILETIME LastWrite{};
  std::string Content;
};

TItem Look(const std::string& path) {
  TItem item;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wintext::ToWide(path).c_str(), GetFileExInfoStandard, &data)) return item;
  item.Exists = true;
  // Wine reports every regular file as archived: that bit says nothing.
  item.Attributes = data.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE);
  item.LastWrite = data.ftLastWriteTime;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) item.Content = ReadFileText(path);
  return item;
}

void SetDate(const std::string& path, int year) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = 6;
  time.wDay = 1;
  time.wHour = 8;
  FILETIME when;
  SystemTimeToFileTime(&time, &when);
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  SetFileTime(file.Get(), nullptr, nullptr, &when);
}

// The values of a key as {name: data}; nothing when the key is missing.
std::optional<std::map<std::string, std::string>> Values(HKEY root, const std::string& subkey) {
  UniqueRegKey key;
  if (RegOpenKeyExW(root, wintext::ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  std::vector<BYTE> data(1 << 20);
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256, size = static_cast<DWORD>(data.size()), type = 0;
    if (RegEnumValueW(key.Get(), index, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
    values[wintext::ToGbk(std::wstring(name, nameLength))] = std::string(reinterpret_cast<char*>(data.data()), size);
  }
  return values;
}

void SetString(HKEY root, const std::string& subkey, const std::string& name, const std::string& value) {
  UniqueRegKey key;
  ASSERT_EQ(RegCreateKeyExW(root, wintext::ToWide(subkey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            key.Receive(), nullptr),
            ERROR_SUCCESS);
  const std::wstring data = wintext::ToWide(value);
  RegSetValueExW(key.Get(), wintext::ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

std::vector<std::string> Names(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(wintext::ToWide(folder + pattern).c_str(), &found));
  if (!search.Valid()) return names;
  do {
    names.push_back(wintext::ToGbk(found.cFileName));
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

std::string Desktop() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, 0, path);
  return wintext::ToGbk(path);
}

class Rollback : public EngineTest {
 protected:
  PackedFile Installed(std::uint32_t no, const std::string& name, const std::string& data, const std::string& dest,
                       std::uint16_t flags = kOverwrite) {
    PackedFile file = SupportFile(no, format::file_type::kFile, "D:\\build\\" + name, data);
    file.Entry.DestDir = "指定安装位置\\" + folder + dest;
    file.Entry.Flags = flags;
    return file;
  }
  PackedFile Folder(const std::string& dest) {
    PackedFile file;
    file.Entry.FileType = format::file_type::kFolder;
    file.Entry.DestDir = "指定安装位置\\" + folder + dest;
    file.Entry.FileSize = -1;
    return file;
  }
  void SetUp() override {
    EngineTest::SetUp();
    // The prefix outlives the test program: a record a failed earlier run of this test left.
    DeleteFileGbk(win32::UndoRecordPath(win32::UndoRecordFolder(), TestUninstallKey()));
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, wintext::ToWide(testKey).c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, wintext::ToWide(Entry()).c_str());
    EngineTest::TearDown();
  }
  std::string Entry() const { return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + TestUninstallKey(); }
  // Whether this test's undo record is still there (other tests' records may be in the folder).
  bool RecordLeft() const {
    return Look(win32::UndoRecordPath(win32::UndoRecordFolder(), TestUninstallKey())).Exists;
  }
  const std::string testKey = "Software\\撤销测试-" + NewGuidName();
};

TEST_F(Rollback, ARunThatFailsAtItsLastStepUndoesEveryChangeItMade) {
  // The machine before: an older version's files, values and entry.
  const std::string app = folder + "app\\";
  ASSERT_TRUE(ForceDirectories(app + "bin"));
  WriteFileText(app + "old.txt", "old version");
  SetDate(app + "old.txt", 2001);
  SetFileAttributesW(wintext::ToWide(app + "old.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteFileText(app + "kept.txt", "the user's");
  SetDate(app + "kept.txt", 2002);
  SetFileAttributesW(wintext::ToWide(app + "kept.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetString(HKEY_CURRENT_USER, testKey, "Present", "before");
  SetString(HKEY_LOCAL_MACHINE, Entry(), "DisplayName", "产品1.0");
  SetString(HKEY_LOCAL_MACHINE, Entry(), "Kept", "an earlier value");
  // The run fails writing its log: a folder has the log's name.
  ASSERT_TRUE(ForceDirectories(app + "bin\\卸载 产品.log"));
  const TItem oldBefore = Look(app + "old.txt"), keptBefore = Look(app + "kept.txt");
  const auto entryBefore = Values(HKEY_LOCAL_MACHINE, Entry());

  registryRecords = {{"我的电脑\\HKEY_CURRENT_USER\\" + testKey, "Present", "after", "", 0},
                     {"我的电脑\\HKEY_CURRENT_USER\\" + testKey, "New", "1F", "", 1},
                     {"我的电脑\\HKEY_CURRENT_USER\\" + testKey + "\\Sub\\Deeper", "", "", "", 0}};
  const std::string shortcuts = "撤销测试-" + NewGuidName();
  shortcutRecords = {{"桌面\\" + shortcuts, "产品", "D:\\build\\old.txt", "", "", "", 0}};
  WriteAppendedPackage({{"", "产品名称", "产品"},
                        {"Compile", "卸载程序", "启用", format::info_kind::kBuild},
                        {"Compile", "卸载程序名称", "卸载 %产品名称%", format::info_kind::kBuild},
                        {"Compile", "卸载程序存放位置", "指定安装位置\\" + app + "bin", 2},
                        {"Compile", "卸载程序快捷方式存放位置", "桌面\\" + shortcuts, 2}},
                       {Installed(1, "old.txt", "new version", "app"), Installed(2, "kept.txt", "packaged", "app", 0),
                        Installed(3, "n.txt", "new file", "app\\new\\deep"), Folder("app\\made\\")});
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  wizard.FParms.DesktopIcon = true;
  EXPECT_THROW(wizard.RunInstall(), SetupError);
  EXPECT_FALSE(wizard.FInstalled);

  const TItem oldAfter = Look(app + "old.txt"), keptAfter = Look(app + "kept.txt");
  EXPECT_EQ(oldAfter.Content, "old version");
  EXPECT_EQ(oldAfter.Attributes, oldBefore.Attributes);
  EXPECT_EQ(CompareFileTime(&oldAfter.LastWrite, &oldBefore.LastWrite), 0);
  EXPECT_EQ(keptAfter.Content, "the user's");
  EXPECT_EQ(keptAfter.Attributes, keptBefore.Attributes);
  EXPECT_EQ(CompareFileTime(&keptAfter.LastWrite, &keptBefore.LastWrite), 0);
  for (const char* gone : {"new", "made", "bin\\卸载 产品.exe"}) EXPECT_FALSE(Look(app + gone).Exists) << gone;
  EXPECT_TRUE(Look(app + "bin\\卸载 产品.log").Exists);  // the folder that was there
  EXPECT_EQ(Names(app, "kv_*"), std::vector<std::string>{});
  EXPECT_EQ(Names(app + "bin\\", "kv_*"), std::vector<std::string>{});
  EXPECT_FALSE(Look(Desktop() + "\\" + shortcuts).Exists);

  const auto values = Values(HKEY_CURRENT_USER, testKey);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->size(), 1u);
  EXPECT_EQ(values->at("Present"), std::string(reinterpret_cast<const char*>(L"before"), 14));
  EXPECT_FALSE(Values(HKEY_CURRENT_USER, testKey + "\\Sub"));
  EXPECT_EQ(Values(HKEY_LOCAL_MACHINE, Entry()), entryBefore);
  EXPECT_FALSE(RecordLeft());
}

TEST_F(Rollback, ANewInstallationThatFailsLeavesNothing) {
  // The third file's data is damaged: random bytes, which fill most of the package.
  std::mt19937 random(29);
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  PackedFile damaged = Installed(3, "c.bin", noise, "fresh\\sub");
  std::vector<PackedFile> files = {Installed(1, "a.txt", "a", "fresh"), Installed(2, "b.txt", "b", "fresh\\sub"),
                                   damaged};
  format::PackageInfo parts = Parts({{"", "产品名称", "产品"}}, files);
  format::Bytes package =
      format_test::BuildAppendedPackage({{1, files[0].Data}, {2, files[1].Data}, {3, damaged.Data}}, 1, parts);
  package[package.size() / 3] ^= 0x55;
  OutputFile(folder + "setup.exe").Write(format::ByteView(package));
  UseProgram(folder + "setup.exe");
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  EXPECT_ANY_THROW(wizard.RunInstall());
  EXPECT_FALSE(Look(folder + "fresh").Exists);
  EXPECT_FALSE(RecordLeft());
}

// A run killed part way leaves its record; the next start of setup for the product undoes it
// before anything else. A record of another product, or one others can change, stays as it is.
TEST_F(Rollback, TheNextStartUndoesWhatAKilledRunLeftAndOnlyThat) {
  const struct Case {
    const char* what;
    bool otherProduct, othersCanChange, undone;
  } cases[] = {
      {"this product's record", false, false, true},
      {"another product's record under this product's name", true, false, false},
      {"a record others can change", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string app = folder + "killed-" + std::to_string(&c - cases) + "\\";
    ASSERT_TRUE(ForceDirectories(app));
    WriteFileText(app + "old.txt", "old version");
    SetString(HKEY_CURRENT_USER, testKey, "Present", "before");
    const std::string record = win32::UndoRecordPath(win32::UndoRecordFolder(), TestUninstallKey());
    std::string written;
    {
      // What a killed run leaves: entries written, changes made, no commit, no rollback.
      TUndoJournal journal(c.otherProduct ? "ANOTHER-KEY" : TestUninstallKey(), "产品", folder);
      journal.FileWillChange(app + "old.txt");
      // Replaced as setup replaces a file: never written into (its old content is a second name).
      DeleteFileGbk(app + "old.txt");
      WriteFileText(app + "old.txt", "new version");
      journal.FolderWillBeCreated(app + "new");
      ASSERT_TRUE(ForceDirectories(app + "new"));
      journal.ValueWillChange("HKEY_CURRENT_USER", testKey, "Present");
      SetString(HKEY_CURRENT_USER, testKey, "Present", "after");
      written = journal.Path();
    }
    if (c.otherProduct) {
      ASSERT_TRUE(MoveFileW(wintext::ToWide(written).c_str(), wintext::ToWide(record).c_str()));
    }
    ASSERT_TRUE(Look(record).Exists);
    if (c.othersCanChange) {
      win32::SetSecurityReaderForTests([record](const std::string& asked) -> std::optional<trust::TItemSecurity> {
        if (!gbk::EqualsIgnoreAsciiCase(asked, record)) return std::nullopt;
        return trust::TItemSecurity{record, trust::kAdministrators, true, {{true, true, trust::rights::kFullControl, "S-1-1-0"}}};
      });
    }
    WriteAppendedPackage({{"", "产品名称", "产品"}}, {});
    TInstallWizard& wizard = NewEngine();
    wizard.LoadPackage({}, {}, {});
    wizard.FinishInterruptedRun();
    win32::SetSecurityReaderForTests(nullptr);

    EXPECT_EQ(ReadFileText(app + "old.txt"), c.undone ? "old version" : "new version");
    EXPECT_EQ(Look(app + "new").Exists, !c.undone);
    EXPECT_EQ(Names(app, "kv_*").empty(), c.undone);
    const auto values = Values(HKEY_CURRENT_USER, testKey);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("Present"), std::string(reinterpret_cast<const char*>(c.undone ? L"before" : L"after"),
                                                  c.undone ? 14 : 12));
    EXPECT_EQ(Look(record).Exists, !c.undone);
    DeleteFileGbk(record);
  }
}

// While a run of the product holds its record, another setup of it (one without the product's
// mutex, an earlier build) stops before it changes anything, as for a setup that holds the mutex.
TEST_F(Rollback, ASecondSetupOfTheProductStopsWhileTheFirstRuns) {
  TUndoJournal running(TestUninstallKey(), "产品", folder);
  ASSERT_TRUE(running.Findable()) << running.Path();
  WriteAppendedPackage({{"", "产品名称", "产品"}}, {});
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  try {
    wizard.FinishInterruptedRun();
    FAIL() << "went on";
  } catch (const SetupRefusal& refusal) {
    EXPECT_EQ(refusal.Code, SetupExitCode::AnotherSetupRunning);
    EXPECT_NE(std::string(refusal.what()).find("另一个安装程序正在运行"), std::string::npos) << refusal.what();
  }
  running.RollBack();
  EXPECT_FALSE(RecordLeft());
}

// A completed run deletes the old files it kept; one still in use (an old program that runs) goes
// at the next start of Windows, and keeps neither the record nor the next run waiting.
TEST_F(Rollback, ACompletedRunsOldFileStillInUseGoesAtTheNextStartOfWindows) {
  const std::string app = folder + "busy\\";
  ASSERT_TRUE(ForceDirectories(app));
  WriteFileText(app + "old.exe", "old program");
  TUndoJournal journal(TestUninstallKey(), "产品", folder);
  journal.FileWillChange(app + "old.exe");
  DeleteFileGbk(app + "old.exe");
  WriteFileText(app + "old.exe", "new program");
  const std::vector<std::string> kept = Names(app, "kv_undo_*");
  ASSERT_EQ(kept.size(), 1u);
  // The old program runs: its file is open without leave to delete it.
  UniqueHandle running(CreateFileW(wintext::ToWide(app + kept[0]).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(running.Valid());
  const win32::TUndoOutcome outcome = journal.Commit();
  EXPECT_EQ(outcome.Result, win32::TUndoOutcome::TResult::Finished) << win32::UndoOutcomeText(outcome, journal.Path());
  EXPECT_FALSE(RecordLeft());
  EXPECT_EQ(ReadFileText(app + "old.exe"), "new program");
  const auto pending = Values(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager");
  ASSERT_TRUE(pending);
  const std::string renames = pending->count("PendingFileRenameOperations") ? pending->at("PendingFileRenameOperations") : "";
  const std::wstring wide(reinterpret_cast<const wchar_t*>(renames.data()), renames.size() / sizeof(wchar_t));
  EXPECT_NE(wide.find(wintext::ToWide(kept[0])), std::wstring::npos);
}

}  // namespace
}  // namespace engine_test
