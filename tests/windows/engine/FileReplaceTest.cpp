// A finished temporary file taking its destination's name: through its own handle, by name where
// the system or the file system refuses that, over read-only, hidden and system destinations; and
// the folders made for destinations.
#include "EngineTestSupport.h"
#include "FileInformationStandIns.h"

#include "engine/SetupError.h"
#include "engine/UnsLib.h"
#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

#include <tuple>

namespace engine_test {
namespace {

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(wintext::ToWide(path).c_str()); }

constexpr DWORD kKeptBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class FileReplace : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NE(realSetter, nullptr) << "Wine offers SetFileInformationByHandle";
  }

  // A temporary file beside `destination` holding `text`, still open.
  OutputFile Finished(const std::string& destination, const std::string& text) {
    OutputFile file = OutputFile::CreateTemporary(ExtractFilePath(destination));
    file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return file;
  }

  SetterStandIns standins;
  FileInformationSetter realSetter = standins.Real();

  std::vector<std::string> TemporaryFilesIn(const std::string& where) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    UniqueFindHandle search(FindFirstFileW(wintext::ToWide(where + "kv_*.tmp").c_str(), &found));
    if (!search.Valid()) return names;
    do names.push_back(wintext::ToGbk(found.cFileName));
    while (FindNextFileW(search.Get(), &found));
    return names;
  }
};

TEST_F(FileReplace, ReplacesAnyDestinationInOneStepThroughTheHandleOrByName) {
  struct Setter {
    const char* name;
    FileInformationSetter function;  // null: missing, as on Windows XP
    DWORD refusal;
    bool throughHandle;
  } setters[] = {
      {"kernel32", realSetter, ERROR_SUCCESS, true},
      {"missing, as on Windows XP", nullptr, ERROR_SUCCESS, false},
      {"refused: invalid parameter", &RefusesRename, ERROR_INVALID_PARAMETER, false},
      {"refused: not supported", &RefusesRename, ERROR_NOT_SUPPORTED, false},
      {"refused: invalid function", &RefusesRename, ERROR_INVALID_FUNCTION, false},
      {"Windows' read-only rule", &RefusesReadOnlyTarget, ERROR_SUCCESS, true},
  };
  struct Destination {
    const char* name;
    bool exists;
    DWORD attributes;
  } destinations[] = {
      {"none", false, 0},
      {"plain", true, FILE_ATTRIBUTE_NORMAL},
      {"read-only", true, FILE_ATTRIBUTE_READONLY},
      {"hidden", true, FILE_ATTRIBUTE_HIDDEN},
      {"system", true, FILE_ATTRIBUTE_SYSTEM},
      {"read-only, hidden and system", true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  int row = 0;
  for (const Setter& s : setters) {
    for (const Destination& d : destinations) {
      SCOPED_TRACE(std::string(s.name) + " / " + d.name);
      const std::string where = folder + "row" + std::to_string(++row) + "\\";
      ASSERT_TRUE(ForceDirectories(where));
      const std::string destination = where + "app.dll";
      if (d.exists) {
        WriteFileText(destination, "old version");
        ASSERT_TRUE(SetFileAttributesW(wintext::ToWide(destination).c_str(), d.attributes));
      }
      standins.Use(s.function, s.refusal);

      OutputFile file = Finished(destination, "new version");
      EXPECT_EQ(file.ReplaceFile(destination), static_cast<DWORD>(ERROR_SUCCESS));
      EXPECT_EQ(file.Path(), destination);
      // After a rename through the handle it stays open on the installed file.
      EXPECT_EQ(file.IsOpen(), s.throughHandle);
      file.Close();
      EXPECT_EQ(ReadFileText(destination), "new version");
      EXPECT_EQ(AttributesOf(destination) & kKeptBits, 0u) << "the new file brings its own attributes";
      EXPECT_TRUE(TemporaryFilesIn(where).empty());
    }
  }
}

TEST_F(FileReplace, RefusedReplaceKeepsTheDestinationAsItWasWithItsAttributes) {
  struct Case {
    const char* name;
    FileInformationSetter function;
    bool folderInTheWay;  // else a read-only file whose replace is refused
  } cases[] = {
      {"a folder in the way, through the handle", realSetter, true},
      {"a folder in the way, by name", &RefusesRename, true},
      {"a read-only file that stays refused", &RefusesEveryRename, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string where = folder + "row" + std::to_string(++row) + "\\";
    const std::string destination = where + "app.dll";
    if (c.folderInTheWay) {
      ASSERT_TRUE(ForceDirectories(destination));
      WriteFileText(destination + "\\inside.txt", "kept");
    } else {
      ASSERT_TRUE(ForceDirectories(where));
      WriteFileText(destination, "old version");
      ASSERT_TRUE(SetFileAttributesW(wintext::ToWide(destination).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    }
    standins.Use(c.function, ERROR_NOT_SUPPORTED);

    OutputFile file = Finished(destination, "new version");
    const std::string temporary = file.Path();
    EXPECT_NE(file.ReplaceFile(destination), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(file.Path(), temporary) << "the file keeps its own name";
    file.Close();
    EXPECT_EQ(ReadFileText(temporary), "new version");
    if (c.folderInTheWay) {
      EXPECT_EQ(ReadFileText(destination + "\\inside.txt"), "kept");
    } else {
      EXPECT_EQ(ReadFileText(destination), "old version");
      EXPECT_EQ(AttributesOf(destination) & kKeptBits, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    }
  }
}

TEST_F(FileReplace, TimeAndAttributesGoThroughTheHandleOnlyWhileItIsOpen) {
  const std::string destination = folder + "app.dll";
  FILETIME when{};
  SYSTEMTIME noon = {2023, 3, 3, 15, 12, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&noon, &when));

  OutputFile file = Finished(destination, "data");
  ASSERT_EQ(file.ReplaceFile(destination), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(file.SetTimeAndAttributes(&when, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  file.Close();
  EXPECT_EQ(AttributesOf(destination) & kKeptBits, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(wintext::ToWide(destination).c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &when), 0);
  // (Wine derives the creation time from the Unix times, so whether it stayed cannot be seen here.)
  EXPECT_FALSE(file.SetTimeAndAttributes(&when, FILE_ATTRIBUTE_NORMAL)) << "closed";

  // Replacing the read-only, hidden file again, this time by name; the attributes then cannot be
  // set through a handle.
  standins.Use(&RefusesRename, ERROR_INVALID_FUNCTION);
  OutputFile again = Finished(destination, "again");
  ASSERT_EQ(again.ReplaceFile(destination), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(again.SetTimeAndAttributes(&when, FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadFileText(destination), "again");
}

TEST_F(FileReplace, WriteFileReplacingWritesOverAReadOnlyFile) {
  // An uninstall log or uninstaller a package file of the same name made read-only earlier in the run.
  const std::string path = folder + "卸载.log";
  WriteFileText(path, "old log");
  ASSERT_TRUE(SetFileAttributesW(wintext::ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  standins.Use(&RefusesReadOnlyTarget);
  const std::string text = "new log";
  WriteFileReplacing(path, format::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(ReadFileText(path), "new log");
  EXPECT_GE(renamesAsked, 2) << "refused once, then allowed";
  EXPECT_TRUE(TemporaryFilesIn(folder).empty());
}

TEST_F(FileReplace, TemporaryFileMakesItsMissingFolderOnlyWhenAsked) {
  const std::string missing = folder + "a\\b\\";
  EXPECT_THROW(OutputFile::CreateTemporary(missing), SetupError);
  int made = 0;
  OutputFile file = OutputFile::CreateTemporary(missing, [&] {
    ++made;
    ForceDirectories(missing);
  });
  EXPECT_EQ(made, 1);
  EXPECT_EQ(file.Path().rfind(missing + "kv_", 0), 0u) << file.Path();
  // An existing folder is not made again; a folder that cannot be made is asked for once.
  OutputFile second = OutputFile::CreateTemporary(missing, [&] { ++made; });
  EXPECT_EQ(made, 1);
  WriteFileText(folder + "blocker", "a file where a folder should be");
  EXPECT_THROW(OutputFile::CreateTemporary(folder + "blocker\\sub\\", [&] { ++made; }), SetupError);
  EXPECT_EQ(made, 2);
}

TEST_F(FileReplace, CreateDirsRecordsOnlyTheLevelsItCreatedOutermostFirst) {
  struct Case {
    const char* name;
    std::string existing;  // made before, below the test folder; empty: nothing
    std::string wanted;
    std::vector<std::string> recorded;
    std::string refused;  // the level the error names; empty: no error
  } cases[] = {
      {"three missing levels", "", "c1\\a\\b\\c", {"c1", "c1\\a", "c1\\a\\b", "c1\\a\\b\\c"}, ""},
      {"parent exists", "c2\\a", "c2\\a\\b", {"c2\\a\\b"}, ""},
      {"all exist", "c3\\a\\b", "c3\\a\\b", {}, ""},
      {"only the outer level exists", "c4", "c4\\x\\y", {"c4\\x", "c4\\x\\y"}, ""},
      {"a file stands in the way", "", "c5\\file.txt\\sub", {}, "c5\\file.txt"},
  };
  ASSERT_TRUE(ForceDirectories(folder + "c5"));
  WriteFileText(folder + "c5\\file.txt", "a file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.existing.empty()) {
      ASSERT_TRUE(ForceDirectories(folder + c.existing));
    }
    TUnsLib log;
    try {
      log.CreateDirs(folder + c.wanted);
      EXPECT_TRUE(c.refused.empty()) << "no error for " << c.wanted;
    } catch (const SetupError& error) {
      EXPECT_NE(std::string(error.what()).find("“" + folder + c.refused + "”"), std::string::npos) << error.what();
      EXPECT_FALSE(c.refused.empty()) << error.what();
    }
    std::vector<std::string> recorded;
    for (const auto& entry : log.FFileList) {
      EXPECT_EQ(entry.Kind, format::uns_kind::kFolder);
      EXPECT_EQ(entry.Flags, 0);
      recorded.push_back(entry.FileName.substr(folder.size()));
    }
    EXPECT_EQ(recorded, c.recorded);
    if (!c.recorded.empty()) {
      EXPECT_TRUE(DirectoryExists(folder + c.wanted));
    }
  }
}

std::vector<std::tuple<std::string, int, int>> Entries(const std::vector<format::TUNS_FILE_DATA>& files) {
  std::vector<std::tuple<std::string, int, int>> entries;
  for (const format::TUNS_FILE_DATA& file : files) entries.emplace_back(file.FileName, file.Kind, file.Flags);
  return entries;
}

// The log is written from the recorder's own lists: they hold the same entries afterwards, when
// the file was written and when it could not be (the steps after a failed write still see them).
TEST_F(FileReplace, SavedLogHoldsTheRecordedEntriesAndTheRecorderKeepsThem) {
  struct Case {
    const char* name;
    std::string logPath;
    bool written;
  } cases[] = {
      {"written", folder + "卸载.log", true},
      {"folder missing", folder + "missing\\卸载.log", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUnsLib log;
    log.AddFile(folder + "app", 0, format::uns_kind::kFolder);
    log.AddFile(folder + "app\\程序.exe", format::CFF_READONLY, format::uns_kind::kFile);
    log.AddReg("HKEY_LOCAL_MACHINE\\Software\\示例", "Path");
    log.SetTexts("001=示例");
    const std::vector<format::TUNS_FILE_DATA> files = log.FFileList;
    const std::vector<format::TUNS_REG_DATA> regs = log.FRegList;
    try {
      log.SaveToFile(c.logPath);
      EXPECT_TRUE(c.written);
    } catch (const SetupError& error) {
      EXPECT_FALSE(c.written) << error.what();
    }
    EXPECT_EQ(Entries(log.FFileList), Entries(files));
    ASSERT_EQ(log.FRegList.size(), regs.size());
    EXPECT_EQ(log.FRegList[0].KeyPath, regs[0].KeyPath);
    EXPECT_EQ(log.FRegList[0].ValueName, regs[0].ValueName);
    if (!c.written) continue;
    const std::string bytes = ReadFileText(c.logPath);
    const format::UninstallLog parsed = format::ReadUninstallLog(format::ByteView(bytes));
    EXPECT_EQ(Entries(parsed.Files), Entries(files));
    ASSERT_EQ(parsed.Regs.size(), 1u);
    EXPECT_EQ(parsed.Regs[0].KeyPath, regs[0].KeyPath);
    EXPECT_EQ(parsed.LangTexts, "001=示例");
  }
}

}  // namespace
}  // namespace engine_test
