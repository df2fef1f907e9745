// The install run in-process: decisions per record, progress, files in use, disc prompts,
// damaged data, the uninstaller step. Destinations lie in the test's own folder.
#include "EngineTestSupport.h"
#include "FileInformationStandIns.h"

#include <algorithm>

#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "format/ChunkStream.h"
#include "format/FormatError.h"
#include "format/PackageLayout.h"
#include "format/PackageReader.h"
#include "format/UninstallLog.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace engine_test {
namespace {

constexpr std::uint16_t kOverwrite = format::CFF_OVERWRITE;

class InstallRun : public EngineTest {
 protected:
  // A file record installed into `dest` (a folder below the test folder).
  PackedFile Installed(std::uint32_t no, const std::string& name, const std::string& data,
                       const std::string& dest, std::uint16_t flags = kOverwrite) {
    // The record carries the path on the build machine; its last part becomes the name of the
    // installed file.
    PackedFile file = SupportFile(no, format::file_type::kFile, "D:\\build\\" + name, data);
    // The prefix is followed by a full path, which makes the destination absolute. The test folder
    // already ends in a backslash, so dest is appended directly.
    file.Entry.DestDir = "指定安装位置\\" + folder + dest;
    file.Entry.Flags = flags;
    return file;
  }

  TInstallWizard& Load(const std::vector<Setting>& settings, const std::vector<PackedFile>& files,
                       std::uint8_t method = 1) {
    WriteAppendedPackage(settings, files, method);
    TInstallWizard& wizard = NewEngine();
    wizard.LoadPackage({}, {}, {});
    wizard.SetOnInstallProgress([this](const std::string& file, std::int64_t done, std::int64_t total) {
      progress.push_back({file, done, total});
    });
    return wizard;
  }

  struct Progress {
    std::string File;
    std::int64_t Done, Total;
  };
  std::vector<Progress> progress;
};

TEST_F(InstallRun, CopiesFilesCountsProgressAndRecordsWhatItCreated) {
  // Seven bytes over 6 MiB, so the data does not fill its last chunk: 5242880 bytes go into the
  // first and 1048583 into the second.
  std::string big(6 * 1024 * 1024 + 7, 'x');
  TInstallWizard& wizard = Load({}, {Installed(1, "big.bin", big, "app\\sub"), Installed(2, "small.txt", "abc", "app"),
                                     Installed(3, "empty.dat", "", "app")});
  wizard.RunInstall();
  EXPECT_TRUE(wizard.FInstalled);
  EXPECT_EQ(ReadFileText(folder + "app\\sub\\big.bin"), big);
  EXPECT_EQ(ReadFileText(folder + "app\\small.txt"), "abc");
  EXPECT_TRUE(FileExists(folder + "app\\empty.dat"));

  // One event per chunk (two for the 6 MiB file, one for the small one, none for the empty one);
  // done starts at 1 and counts written bytes.
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0].Done, 1 + 5242880);
  EXPECT_EQ(progress[0].File, folder + "app\\sub\\big.bin");
  // Because counting starts at 1, the last event ends one above the total: 1 + 6291463 + 3 =
  // 6291467 against 6291466.
  EXPECT_EQ(progress.back().Done, 1 + static_cast<std::int64_t>(big.size()) + 3);
  EXPECT_EQ(progress.back().Total, static_cast<std::int64_t>(big.size()) + 3);

  // Folders outermost first, before the file inside them; each installed file with its flags.
  const auto& log = wizard.FUnsLib->FFileList;
  // Two folders and three files were created, which makes at least five entries.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0].FileName, folder + "app");
  EXPECT_EQ(log[0].Kind, format::uns_kind::kFolder);
  EXPECT_EQ(log[1].FileName, folder + "app\\sub");
  EXPECT_EQ(log[2].FileName, folder + "app\\sub\\big.bin");
  EXPECT_EQ(log[2].Kind, format::uns_kind::kFile);
  EXPECT_EQ(log[2].Flags, kOverwrite);
}

TEST_F(InstallRun, EachFileGetsItsOwnDataWhateverTheOrderOfTheBlockTable) {
  // The block table lists the files' data 3, 1, 2 (the order of these records); the data of 2
  // runs over two chunks.
  std::string two(5 * 1024 * 1024 + 9, 'b');
  // The last byte differs from the rest, so the comparison also notices a second chunk whose end
  // is wrong.
  two.back() = 'e';
  // The records stand in the order 3, 1, 2 and their data is packed in that order, so an engine
  // that matched data to files by number or by position alone would mix up contents of different
  // length.
  TInstallWizard& wizard = Load({}, {Installed(3, "three.txt", "third", "app"), Installed(1, "one.txt", "first", "app"),
                                     Installed(2, "two.bin", two, "app")});
  wizard.RunInstall();
  EXPECT_EQ(ReadFileText(folder + "app\\one.txt"), "first");
  EXPECT_EQ(ReadFileText(folder + "app\\two.bin"), two);
  EXPECT_EQ(ReadFileText(folder + "app\\three.txt"), "third");
}

TEST_F(InstallRun, BuildPathsWithSlashesCannotClimbOutOfTheDestination) {
  PackedFile file = Installed(1, "x", "data", "app\\sub");
  // Backslashes and slashes are mixed on purpose: a name cut at the last backslash alone would
  // still hold ../../evil.txt.
  file.Entry.FileName = "D:\\build\\../../evil.txt";
  TInstallWizard& wizard = Load({}, {file});
  wizard.RunInstall();
  EXPECT_EQ(ReadFileText(folder + "app\\sub\\evil.txt"), "data");
  // From app\sub, two steps up would land in the test folder and one step up in app, so both
  // places are checked.
  EXPECT_FALSE(FileExists(folder + "evil.txt"));
  EXPECT_FALSE(FileExists(folder + "app\\evil.txt"));
}

// A destination that is no full path would be taken relative to setup's working folder (for its
// elevated copy mostly the system folder): the run refuses it, naming it, before anything changes.
TEST_F(InstallRun, ADestinationThatIsNoFullPathEndsTheRunBeforeAnythingChanges) {
  // The texts cover a name in braces that gives no full path, the known prefix with nothing behind
  // it, the prefix with a relative rest, and a plain relative folder for the uninstaller.
  const struct {
    const char* spec;
    bool uninstaller;  // the uninstaller's folder, else a file's DestDir
  } cases[] = {{"{app}\\docs", false}, {"指定安装位置\\", false}, {"指定安装位置\\docs", false}, {"uninst", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    PackedFile relative = Installed(2, "readme.txt", "2", "app");
    std::vector<Setting> settings;
    if (c.uninstaller) {
      settings = {{"Compile", "卸载程序", "启用", format::info_kind::kBuild},
                  {"Compile", "卸载程序存放位置", c.spec, format::info_kind::kBuild}};
    } else {
      relative.Entry.DestDir = c.spec;
    }
    // The first record has a good destination and stands before the bad one. If destinations were
    // checked as each record is copied, app would already exist when the run ends, and the check
    // at the end of the loop would fail.
    TInstallWizard& wizard = Load(settings, {Installed(1, "first.txt", "1", "app"), relative});
    try {
      wizard.RunInstall();
      // ADD_FAILURE notes the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "installed";
    } catch (const SetupError& error) {
      // The message must quote the destination as the package spells it, so that the package's
      // builder can find the setting.
      EXPECT_NE(std::string(error.what()).find(std::string("“") + c.spec + "”不是完整的路径"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(wizard.FInstalled);
    EXPECT_FALSE(FileExists(folder + "app"));
  }
}

TEST_F(InstallRun, ExistingFilesAndTheOSFilterDecideWhatIsCopied) {
  ASSERT_TRUE(ForceDirectories(folder + "app"));
  WriteFileText(folder + "app\\keep.txt", "user's copy");
  WriteFileText(folder + "app\\replace.txt", "old");
  // Flags 0 lacks the overwrite flag, so the file already there must keep its content.
  PackedFile keep = Installed(1, "keep.txt", "packaged", "app", 0);
  keep.Entry.FileDate = 45000.5;  // 2023-03-15 12:00
  PackedFile other = Installed(3, "xp.dll", "xp", "app", kOverwrite);
  // The record is meant for version 5.1 alone; the test counts on running on another version,
  // where the file is left out.
  other.Entry.OSVersions = "5.1";
  TInstallWizard& wizard = Load({}, {keep, Installed(2, "replace.txt", "new", "app"), other});
  wizard.RunInstall();
  EXPECT_EQ(ReadFileText(folder + "app\\keep.txt"), "user's copy");
  EXPECT_EQ(ReadFileText(folder + "app\\replace.txt"), "new");
  EXPECT_FALSE(FileExists(folder + "app\\xp.dll"));
  // The overwritten file and the filtered one count in the total; only the installed one is done.
  ASSERT_FALSE(progress.empty());
  // "new" gives 3 bytes and "xp" gives 2. The 8 bytes of "packaged" are not in the total, since
  // keep.txt is left alone.
  EXPECT_EQ(progress.back().Total, 3 + 2);
  std::vector<std::string> logged;
  for (const auto& entry : wizard.FUnsLib->FFileList) logged.push_back(entry.FileName);
  // The folder app existed before the run and keep.txt was not written, so neither is logged; an
  // uninstall working from this log has no entry for them.
  EXPECT_EQ(logged, (std::vector<std::string>{folder + "app\\replace.txt"}));
  // A file that was not copied still gets its date.
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(wintext::ToWide(folder + "app\\keep.txt").c_str(), GetFileExInfoStandard, &data));
  FILETIME local;
  SYSTEMTIME time;
  // Windows keeps file times in UTC while the record's date is meant as local time, so the time is
  // converted before the hour is compared.
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &time);
  EXPECT_EQ(time.wYear, 2023);
  EXPECT_EQ(time.wHour, 12);
}

TEST_F(InstallRun, ReadOnlyAndHiddenFilesStillGetTheirDate) {
  PackedFile file = Installed(1, "locked.txt", "data", "app", kOverwrite | format::CFF_READONLY | format::CFF_HIDDEN);
  // The fraction is seconds of the day over 86400: 36001 / 86400 is one second past ten. The odd
  // second shows that the time is cut to an even one, as in DOS file times with their two-second
  // steps.
  file.Entry.FileDate = 45000.0 + (10 * 3600 + 1) / 86400.0;  // 10:00:01 local, stored as 10:00:00
  TInstallWizard& wizard = Load({}, {file});
  wizard.RunInstall();
  const std::wstring path = wintext::ToWide(folder + "app\\locked.txt");
  // The system bit is included in the mask although the record does not ask for it, so the
  // comparison also shows that it was not set.
  DWORD attributes = GetFileAttributesW(path.c_str());
  // (Wine reports every regular file as archived, so that bit cannot be checked here.)
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  FILETIME local;
  SYSTEMTIME time;
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &time);
  EXPECT_EQ(time.wHour, 10);
  EXPECT_EQ(time.wMinute, 0);
  EXPECT_EQ(time.wSecond, 0);

  // Installing again over the read-only file works: its attributes are reset first.
  TInstallWizard& again = Load({}, {Installed(1, "locked.txt", "new data", "app", kOverwrite)});
  again.RunInstall();
  EXPECT_EQ(ReadFileText(folder + "app\\locked.txt"), "new data");
}

// Local time of a file's last write.
SYSTEMTIME LastWriteLocal(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(wintext::ToWide(path).c_str(), GetFileExInfoStandard, &data);
  FILETIME local;
  SYSTEMTIME time{};
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &time);
  return time;
}

// However the new copy takes the destination's name (through its handle, by name where that is
// refused or missing, its date and attributes set through the handle or afterwards by name), the
// run leaves the same files.
TEST_F(InstallRun, EveryWayOfReplacingLeavesTheSameFilesDatesAttributesAndLog) {
  struct Case {
    const char* name;
    FileInformationSetter setter;  // null: missing, as on Windows XP
    DWORD refusal;
  } cases[] = {
      {"through the handle", SetFileInformationFunction(), ERROR_SUCCESS},
      {"function missing", nullptr, ERROR_SUCCESS},
      {"rename refused: invalid parameter", &RefusesRename, ERROR_INVALID_PARAMETER},
      {"rename refused: not supported", &RefusesRename, ERROR_NOT_SUPPORTED},
      {"rename refused: invalid function", &RefusesRename, ERROR_INVALID_FUNCTION},
      {"date and attributes refused", &RefusesBasicInfo, ERROR_SUCCESS},
      {"Windows' read-only rule", &RefusesReadOnlyTarget, ERROR_SUCCESS},
  };
  SetterStandIns standins;
  int row = 0;
  // Each row repeats the same three records with another setter: a new read-only hidden file, a
  // replacement for an existing file, and an empty file in a new sub-folder. The checks do not
  // depend on the row, which is what shows that the ways are equal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per row (row1, row2 and so on) keeps files of one row from being taken for results
    // of the next.
    const std::string app = "row" + std::to_string(++row);
    ASSERT_TRUE(ForceDirectories(folder + app));
    WriteFileText(folder + app + "\\old.txt", "old");
    // Read-only before the run: the run's own reset makes it writable first.
    SetFileAttributesW(wintext::ToWide(folder + app + "\\old.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    PackedFile locked = Installed(1, "locked.txt", "locked data", app, kOverwrite | format::CFF_READONLY | format::CFF_HIDDEN);
    locked.Entry.FileDate = 45000.0 + (10 * 3600 + 1) / 86400.0;  // 10:00:01 local, stored as 10:00:00
    PackedFile old = Installed(2, "old.txt", "new", app);
    old.Entry.FileDate = 45000.5;
    PackedFile empty = Installed(3, "empty.dat", "", app + "\\sub");
    TInstallWizard& wizard = Load({}, {locked, old, empty});
    standins.Use(c.setter, c.refusal);
    wizard.RunInstall();
    EXPECT_TRUE(wizard.FInstalled);
    EXPECT_EQ(wizard.FSkippedFiles, 0);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().Text;

    const std::string locked_path = folder + app + "\\locked.txt";
    EXPECT_EQ(ReadFileText(locked_path), "locked data");
    EXPECT_EQ(GetFileAttributesW(wintext::ToWide(locked_path).c_str()) &
                  (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    SYSTEMTIME time = LastWriteLocal(locked_path);
    EXPECT_EQ(time.wYear, 2023);
    EXPECT_EQ(time.wHour, 10);
    EXPECT_EQ(time.wSecond, 0);
    EXPECT_EQ(ReadFileText(folder + app + "\\old.txt"), "new");
    // The old file was read-only and its record does not ask for that, so the attribute must go
    // together with the old content.
    EXPECT_EQ(GetFileAttributesW(wintext::ToWide(folder + app + "\\old.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Day fraction .5 is noon, so the hour is 12. The replaced file takes the date of its record,
    // not the time of the run.
    EXPECT_EQ(LastWriteLocal(folder + app + "\\old.txt").wHour, 12);
    EXPECT_TRUE(FileExists(folder + app + "\\sub\\empty.dat"));

    std::vector<std::pair<std::string, std::uint8_t>> logged;
    for (const auto& entry : wizard.FUnsLib->FFileList) logged.push_back({entry.FileName, entry.Kind});
    // The second number is the kind of entry, 0 for a file and 1 for a folder. The row's own
    // folder is missing from the list because the test created it; sub is new and comes right
    // before the file inside it.
    const std::vector<std::pair<std::string, std::uint8_t>> expected = {
        {locked_path, 0}, {folder + app + "\\old.txt", 0}, {folder + app + "\\sub", 1},
        {folder + app + "\\sub\\empty.dat", 0}};
    EXPECT_EQ(logged, expected);
    // New copies are written as kv_*.tmp next to their destination, so both folders that received
    // files are searched for leftovers.
    for (const std::string& where : {folder + app + "\\", folder + app + "\\sub\\"}) {
      WIN32_FIND_DATAW found{};
      UniqueFindHandle search(FindFirstFileW(wintext::ToWide(where + "kv_*.tmp").c_str(), &found));
      EXPECT_FALSE(search.Valid()) << wintext::ToGbk(found.cFileName);
    }
  }
}

// Two records for one destination: the first leaves it read-only as the run copies it, the
// second must still replace it and decide its attributes.
TEST_F(InstallRun, ALaterRecordReplacesTheReadOnlyFileAnEarlierOneInstalled) {
  for (FileInformationSetter setter : {SetFileInformationFunction(), &RefusesReadOnlyTarget}) {
    SetterStandIns standins;
    standins.Use(setter);
    // The label doubles as the folder name, which keeps the file of the first round away from the
    // second.
    const std::string app = setter == SetFileInformationFunction() ? "system" : "windows-rule";
    SCOPED_TRACE(app);
    TInstallWizard& wizard = Load({}, {Installed(1, "same.txt", "first", app, kOverwrite | format::CFF_READONLY),
                                       Installed(2, "same.txt", "second", app, kOverwrite | format::CFF_HIDDEN)});
    wizard.RunInstall();
    EXPECT_TRUE(boxes.empty()) << boxes.front().Text;
    const std::string path = folder + app + "\\same.txt";
    EXPECT_EQ(ReadFileText(path), "second");
    // The second record decides alone: hidden is set and the read-only bit of the first record is
    // gone. Merging the two sets of flags would leave both.
    EXPECT_EQ(GetFileAttributesW(wintext::ToWide(path).c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  }
}

TEST_F(InstallRun, FileInUseIsReportedTwiceThenSkippedButLoggedAndCounted) {
  ASSERT_TRUE(ForceDirectories(folder + "app"));
  WriteFileText(folder + "app\\busy.dll", "running");
  // Share mode 0 makes other attempts to open the file fail with a sharing violation for as long
  // as the handle lives.
  UniqueHandle holder(CreateFileW(wintext::ToWide(folder + "app\\busy.dll").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.Valid());
  // The second record shows that the run goes on after the skipped file.
  TInstallWizard& wizard = Load({}, {Installed(1, "busy.dll", "new version", "app"), Installed(2, "next.txt", "n", "app")});
  wizard.RunInstall();
  // The first message asks the user to close the other program and leads to one more attempt; the
  // second says that the file is passed over. There is no third.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "\"" + folder + "app\\busy.dll\"文件被其它的程序占用，请退出相应程序后，点击确定按钮再试！");
  EXPECT_EQ(boxes[1].Text, "\"" + folder + "app\\busy.dll\"文件被其它的程序占用，安装程序将跳过此文件，进行后续的安装。");
  // The handle has to go first, since it would also keep the test itself from reading the file.
  holder.Reset();
  EXPECT_EQ(ReadFileText(folder + "app\\busy.dll"), "running");
  EXPECT_EQ(ReadFileText(folder + "app\\next.txt"), "n");
  // The file is logged even though its old content stays. It comes first because app was already
  // there and needs no entry of its own.
  EXPECT_EQ(wizard.FUnsLib->FFileList.front().FileName, folder + "app\\busy.dll");
  // The skipped file's bytes count as done, so progress still reaches its end: 1 to start with, 11
  // for "new version" and 1 for "n" make 13.
  EXPECT_EQ(progress.back().Done, 1 + 11 + 1);
  EXPECT_EQ(wizard.FSkippedFiles, 1);
}

// The new copy is written but cannot take the destination's name (here a folder stands there):
// the user is told, the file is counted as skipped, the copy removed, and the run goes on.
TEST_F(InstallRun, ReplaceThatFailsIsReportedSkippedAndLeavesNoTemporaryFile) {
  // A folder with the destination's name cannot be replaced by a file, so the copy succeeds and
  // only the last step, taking the name, fails. The file inside shows later that the folder was
  // not emptied.
  ASSERT_TRUE(ForceDirectories(folder + "app\\blocked.dat"));
  WriteFileText(folder + "app\\blocked.dat\\inside.txt", "kept");
  TInstallWizard& wizard =
      Load({}, {Installed(1, "blocked.dat", "new version", "app"), Installed(2, "next.txt", "n", "app")});
  wizard.RunInstall();
  // One message here, unlike for a file in use: no second attempt is offered.
  ASSERT_EQ(boxes.size(), 1u);
  // The reason between the brackets depends on the system, so the text is compared only up to the
  // opening bracket and from the closing one on.
  const std::string expected = "\"" + folder + "app\\blocked.dat\"文件无法替换（";
  EXPECT_EQ(boxes[0].Text.substr(0, expected.size()), expected) << boxes[0].Text;
  EXPECT_NE(boxes[0].Text.find("），安装程序将跳过此文件，进行后续的安装。"), std::string::npos) << boxes[0].Text;
  EXPECT_EQ(wizard.FSkippedFiles, 1);
  EXPECT_TRUE(wizard.FInstalled);
  EXPECT_EQ(ReadFileText(folder + "app\\blocked.dat\\inside.txt"), "kept");
  EXPECT_EQ(ReadFileText(folder + "app\\next.txt"), "n");
  WIN32_FIND_DATAW found{};
  UniqueFindHandle search(FindFirstFileW(wintext::ToWide(folder + "app\\kv_*.tmp").c_str(), &found));
  // On failure the name of the leftover file is printed, which tells which copy was not removed.
  EXPECT_FALSE(search.Valid()) << wintext::ToGbk(found.cFileName);
}

TEST_F(InstallRun, FileFreedWhileTheFirstMessageIsShownIsInstalled) {
  ASSERT_TRUE(ForceDirectories(folder + "app"));
  WriteFileText(folder + "app\\busy.dll", "running");
  UniqueHandle holder(CreateFileW(wintext::ToWide(folder + "app\\busy.dll").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  TInstallWizard& wizard = Load({}, {Installed(1, "busy.dll", "new version", "app")});
  // This takes the place of the hook set before, so it has to fill boxes itself. It answers OK
  // after letting go of the file, and the attempt that follows finds it free.
  SetMessageBoxHook([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back({text, "", 0});
    holder.Reset();  // the user closed the other program
    return IDOK;
  });
  wizard.RunInstall();
  // A second message would mean that the file was given up although it had become free.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(ReadFileText(folder + "app\\busy.dll"), "new version");
}

TEST_F(InstallRun, DamagedDataEndsTheRunAndLeavesTheOldFileAndNoTemporaryFile) {
  ASSERT_TRUE(ForceDirectories(folder + "app"));
  WriteFileText(folder + "app\\data.bin", "old content");
  PackedFile file = Installed(1, "data.bin", std::string(100000, 'd'), "app");
  format::PackageInfo parts = Parts({}, {file});
  // Packed by hand instead of through Load, because one byte has to be changed between building
  // the package and writing it to disk.
  format::Bytes package = format_test::BuildAppendedPackage({{1, file.Data}}, 1, parts);
  package[format::kLeadInSize + 40] ^= 0x55;  // inside the zlib stream
  OutputFile(folder + "setup.exe").Write(format::ByteView(package));
  UseProgram(folder + "setup.exe");
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});
  EXPECT_THROW(wizard.RunInstall(), format::FormatError);
  EXPECT_FALSE(wizard.FInstalled);
  // The data goes into a temporary file first and takes the destination's name when it is
  // complete, so an error while unpacking leaves the old content in place.
  EXPECT_EQ(ReadFileText(folder + "app\\data.bin"), "old content");
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(wintext::ToWide(folder + "app\\kv_*.tmp").c_str(), &found));
  EXPECT_FALSE(search.Valid());
}

TEST_F(InstallRun, DataShorterThanTheEntryNeverReplacesTheDestination) {
  ASSERT_TRUE(ForceDirectories(folder + "app"));
  WriteFileText(folder + "app\\data.bin", "old content");
  PackedFile file = Installed(1, "data.bin", "short", "app");
  // The record promises 50 bytes but the data holds the 5 of "short". The data itself is intact,
  // so only a comparison of the lengths can notice this.
  file.Entry.FileSize = 50;
  TInstallWizard& wizard = Load({}, {file});
  EXPECT_THROW(wizard.RunInstall(), format::FormatError);
  EXPECT_EQ(ReadFileText(folder + "app\\data.bin"), "old content");
}

TEST_F(InstallRun, FolderThatCannotBeCreatedEndsTheRunNamingTheFolder) {
  // A file stands where the first folder of the destination should be, so blocker cannot be
  // created and sub below it cannot either.
  WriteFileText(folder + "blocker", "a file where a folder should be");
  TInstallWizard& wizard = Load({}, {Installed(1, "a.txt", "a", "blocker\\sub")});
  try {
    wizard.RunInstall();
    FAIL() << "the run must end";
  } catch (const SetupError& error) {
    // The message must name blocker, the folder that failed, and not the full destination
    // blocker\sub. The closing quote right after the name makes sure of that.
    EXPECT_NE(std::string(error.what()).find("“" + folder + "blocker”"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(wizard.FInstalled);
  EXPECT_FALSE(DirectoryExists(folder + "blocker\\sub"));
}

TEST_F(InstallRun, DiscInstallAsksForTheNextDiscUntilItIsThere) {
  std::string disc = folder + "disc\\";
  ASSERT_TRUE(ForceDirectories(disc));
  // One full piece of 5242880 bytes and a second one of 1000.
  std::string data(5242880 + 1000, 'v');
  PackedFile file = Installed(1, "spread.bin", data, "app");
  // After the first piece at most 100 bytes of a volume are left, too few for the second chunk,
  // which therefore moves to the next volume.
  auto layout = format::BlockTableBuilder::ForVolumes(5242880 + 100);
  // Indexed by volume number. The data lands in 1 and 2, matching Data_0001.dat and Data_0002.dat,
  // and element 0 is not written out.
  format::Bytes volumes[3];
  layout.BeginFile(1);
  for (std::size_t at = 0; at < data.size(); at += format::kPieceSize) {
    // The last piece is shorter than the rest; without the minimum, the view would reach past the
    // end of the data.
    std::size_t size = std::min(format::kPieceSize, data.size() - at);
    format::Bytes chunk = format::EncodeChunk(0, format::ByteView(reinterpret_cast<const std::uint8_t*>(data.data()) + at, size));
    auto placed = layout.AddChunk(chunk.size());
    volumes[placed.Volume].insert(volumes[placed.Volume].end(), chunk.begin(), chunk.end());
  }
  layout.EndFile();
  // Two blocks are what the test stands on: with a single one no second disc would be needed and
  // the prompt would not come.
  ASSERT_EQ(layout.Blocks().size(), 2u);
  format::PackageInfo parts = Parts({}, {file});
  parts.Blocks = layout.Blocks();
  parts.Trailer.Marker = format::kPackageMarker;
  // Only the first disc is present at the start. The missing Data_0002.dat is what brings up the
  // prompt.
  OutputFile(disc + "Data_0001.dat").Write(format::ByteView(volumes[1]));
  // The package information lies in its own file beside setup.exe, which here is a bare "MZ"
  // without any data appended.
  OutputFile(folder + "_Setup.dat").Write(format::ByteView(format::WritePackageTail(parts, 0)));
  WriteFileText(folder + "setup.exe", "MZ");
  UseProgram(folder + "setup.exe");
  DiscPath = disc;
  TInstallWizard& wizard = NewEngine();
  wizard.LoadPackage({}, {}, {});

  int asked = 0;
  SetMessageBoxHook([&](const std::string& text, const std::string&, UINT type) {
    ++asked;
    EXPECT_EQ(text, "请确认下一张光盘后，点击“确定”按钮继续后面的安装操作；\r\n点击“取消”按钮安装程序将会自动退出。");
    EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
    // The first OK comes without the new disc, so the run has to ask again. The file appears
    // during the second prompt, and the expected count of 2 shows that the run then goes on
    // without a third.
    if (asked == 2) OutputFile(disc + "Data_0002.dat").Write(format::ByteView(volumes[2]));  // disc changed
    return IDOK;
  });
  wizard.RunInstall();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadFileText(folder + "app\\spread.bin"), data);

  // Cancelling the prompt stops the run; nothing is left beside the destination.
  DeleteFileGbk(disc + "Data_0002.dat");
  // The result of the first run is removed, or the check below could not tell whether the
  // cancelled run had written it.
  DeleteFileGbk(folder + "app\\spread.bin");
  TInstallWizard& cancelled = NewEngine();
  cancelled.LoadPackage({}, {}, {});
  SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDCANCEL; });
  // Cancelling has its own exception type, which keeps a decision of the user apart from damaged
  // data or a failed step.
  EXPECT_THROW(cancelled.RunInstall(), NextDiscCancelled);
  EXPECT_FALSE(cancelled.FInstalled);
  EXPECT_FALSE(FileExists(folder + "app\\spread.bin"));
  // The first chunk was available on disc 1, so a temporary copy may already exist when the prompt
  // is cancelled; it must be gone as well.
  WIN32_FIND_DATAW found;
  UniqueFindHandle search(FindFirstFileW(wintext::ToWide(folder + "app\\kv_*.tmp").c_str(), &found));
  EXPECT_FALSE(search.Valid());
}

TEST_F(InstallRun, UninstallerLogAndShortcutNameFollowTheLanguage) {
  // The [Language] section maps the language's name to the section with its texts. Text 067 is the
  // word that takes the place of 卸载 in the shortcut's name.
  PackedFile pack = SupportFile(9, format::file_type::kLanguagePack, "C:\\l\\Language.ini",
                                "[Language]\r\nEnglish=en\r\n[en]\r\n067=Uninstall\r\n001=Welcome\r\n");
  struct Case {
    std::string languages, shortcut, texts;
  } cases[] = {
      {"English", "Uninstall 产品", "067=Uninstall,001=Welcome"},
      // No text 067: the name keeps its word.
      {"中文简体", "卸载 产品", ""},
  };
  for (const Case& c : cases) {
    // c refers to an element of the array, so its address minus the start is the row number:
    // inst-0 for English, inst-1 for the other.
    std::string app = folder + "inst-" + std::to_string(&c - cases) + "\\";
    TInstallWizard& wizard =
        Load({{"", "产品名称", "产品"},
              {"Compile", "多语言包", c.languages, 2},
              {"Compile", "卸载程序", "启用", format::info_kind::kBuild},
              {"Compile", "卸载程序名称", "卸载 %产品名称%", format::info_kind::kBuild},
              {"Compile", "卸载程序存放位置", "指定安装位置\\" + app + "bin", 2},
              {"Compile", "卸载程序快捷方式存放位置", "桌面\\测试-" + std::to_string(&c - cases), 2}},
             {pack});
    // The shortcut's place begins with 桌面, the desktop, and no setting in the package turns
    // desktop icons on, so the choice is made here as a user would.
    wizard.FParms.DesktopIcon = true;
    wizard.RunInstall();
    // The program and its log keep the name from the settings in both rows. The language changes
    // the shortcut's name alone.
    EXPECT_EQ(ReadFileText(app + "bin\\卸载 产品.exe"), "MZuns");
    std::string log = ReadFileText(app + "bin\\卸载 产品.log");
    format::UninstallLog parsed = format::ReadUninstallLog(format::ByteView(log));
    EXPECT_EQ(parsed.Head.ProductName, "产品");
    EXPECT_EQ(parsed.Head.UninstallKey, TestUninstallKey());
    // The language's texts travel in the log as one comma-separated line, in the order of the
    // pack. The row without a matching language expects it empty.
    EXPECT_EQ(parsed.LangTexts, c.texts);
    bool shortcutLogged = false;
    for (const auto& entry : parsed.Files) {
      // Only the last part of the path is compared, because where the desktop folder lies depends
      // on the system.
      shortcutLogged = shortcutLogged || ExtractFileName(entry.FileName) == c.shortcut + ".lnk";
    }
    EXPECT_TRUE(shortcutLogged) << c.shortcut;
    // The uninstaller and its log are not in the log. (The cases share one uninstall key: from the
    // second on, the earlier case's uninstaller and log, elsewhere, are entries of the merged log.)
    for (const auto& entry : parsed.Files) {
      EXPECT_NE(entry.FileName, app + "bin\\卸载 产品.log");
      EXPECT_NE(entry.FileName, app + "bin\\卸载 产品.exe");
    }
  }
}

TEST_F(InstallRun, ProductNamesWindowsCannotHoldInANameStillGiveAnUninstaller) {
  struct Case {
    std::string product, fileName;
  } cases[] = {
      {"B/S 管理系统", "卸载 B_S 管理系统"},
      {"A:B", "卸载 A_B"},
      {"What?", "卸载 What_"},
      {"示例公司 Ltd.", "卸载 示例公司 Ltd"},
      {"..\\..\\x", "卸载 .._.._x"},
  };
  for (const Case& c : cases) {
    const std::string tag = std::to_string(&c - cases);
    const std::string app = folder + "inst-" + tag + "\\";
    // The product name is used in the uninstaller's file name and also as a folder of the
    // shortcut's place. There too it has to stay one level: "B/S 管理系统" must not turn into a folder
    // B with another inside it.
    TInstallWizard& wizard = Load({{"", "产品名称", c.product},
                                   {"Compile", "卸载程序", "启用", format::info_kind::kBuild},
                                   {"Compile", "卸载程序名称", "卸载 %产品名称%", format::info_kind::kBuild},
                                   {"Compile", "卸载程序存放位置", "指定安装位置\\" + app + "bin", 2},
                                   {"Compile", "卸载程序快捷方式存放位置", "桌面\\测试-" + tag + "\\%产品名称%", 2}},
                                  {});
    wizard.FParms.DesktopIcon = true;
    wizard.RunInstall();
    EXPECT_TRUE(wizard.FInstalled) << c.product;
    EXPECT_EQ(ReadFileText(app + "bin\\" + c.fileName + ".exe"), "MZuns") << c.product;
    const std::string log = ReadFileText(app + "bin\\" + c.fileName + ".log");
    ASSERT_FALSE(log.empty()) << c.product;
    const format::UninstallLog parsed = format::ReadUninstallLog(format::ByteView(log));
    // The log keeps the name exactly as the package gives it; the replacement applies to names on
    // disk and not to the product's name.
    EXPECT_EQ(parsed.Head.ProductName, c.product);
    // The shortcut lies in a folder of a valid name below the desktop folder of the test.
    std::string shortcut;
    // The path stays empty when the log lists no such shortcut, and the check that follows then
    // fails with an empty path in its message.
    for (const auto& entry : parsed.Files) {
      if (ExtractFileName(entry.FileName) == c.fileName + ".lnk") shortcut = entry.FileName;
    }
    EXPECT_TRUE(FileExists(shortcut)) << c.product << ": " << shortcut;
    EXPECT_NE(shortcut.find("\\测试-" + tag + "\\"), std::string::npos) << shortcut;
    // Nothing else in the uninstaller's folder: no half-written file of another name.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW(wintext::ToWide(app + "bin\\*").c_str(), &found));
    if (search.Valid()) {
      // FindFirstFileW has already delivered the first entry, so it is handled before the next one
      // is asked for. The pattern * also lists "." and "..", which are left out.
      do {
        const std::string name = wintext::ToGbk(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
      } while (FindNextFileW(search.Get(), &found));
    }
    // Directory listings come in no promised order; sorted, .exe stands before .log as in the
    // expected list.
    std::sort(names.begin(), names.end());
    // On NTFS a colon left in the name would send the data to a stream of a file called "卸载 A",
    // and that file would show up in this list.
    EXPECT_EQ(names, (std::vector<std::string>{c.fileName + ".exe", c.fileName + ".log"})) << c.product;
  }
}

TEST_F(InstallRun, NoUninstallerUnlessExactlyEnabled) {
  // The space after 启用 is the point: the value is compared as it stands, without trimming. Name
  // and place are given in full, so nothing but this value can be the reason for the missing
  // uninstaller.
  TInstallWizard& wizard = Load({{"Compile", "卸载程序", "启用 ", format::info_kind::kBuild},
                                 {"Compile", "卸载程序名称", "卸载", format::info_kind::kBuild},
                                 {"Compile", "卸载程序存放位置", "指定安装位置\\" + folder + "u", 2}},
                                {});
  wizard.RunInstall();
  // Leaving out the uninstaller is not an error, and the run still counts as installed.
  EXPECT_TRUE(wizard.FInstalled);
  EXPECT_FALSE(FileExists(folder + "u\\卸载.exe"));
  EXPECT_FALSE(FileExists(folder + "u\\卸载.log"));
}

}  // namespace
}  // namespace engine_test
