// The install run's plan: what each record will do and what it keeps for the rollback.
#include "engine/InstallPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace undo_need;

constexpr std::uint16_t kOverwrite = format::CFF_OVERWRITE;
constexpr std::uint32_t kReadOnly = 0x01, kArchive = 0x20, kDirectory = 0x10;

format::TCOMPILE_FILE_DATA Record(const std::string& path, std::uint16_t flags = 0, const char* os = "",
                                  std::uint8_t type = format::file_type::kFile) {
  format::TCOMPILE_FILE_DATA file;
  file.FileName = path;
  file.Flags = flags;
  file.OSVersions = os;
  file.FileType = type;
  return file;
}

format::TCOMPILE_FILE_DATA FolderRecord(const std::string& path) {
  return Record(path, 0, "", format::file_type::kFolder);
}

// The machine before the run: what lies where.
struct Machine {
  std::map<std::string, TDestinationState> items;
  std::vector<std::string> asked;

  void File(const std::string& path, std::uint32_t attributes = kArchive) {
    items[path] = {true, false, {attributes, 1, 2, 3}};
  }
  void Folder(const std::string& path) { items[path] = {true, true, {kDirectory, 1, 2, 3}}; }
  TInstallPlan Plan(const std::vector<format::TCOMPILE_FILE_DATA>& files) {
    return PlanInstall(files, "6.1", [this](const std::string& path) {
      asked.push_back(path);
      const auto found = items.find(path);
      return found == items.end() ? TDestinationState{} : found->second;
    });
  }
};

TEST(InstallPlan, EachRecordsActionAndWhatItsUndoNeeds) {
  const struct Case {
    const char* what;
    format::TCOMPILE_FILE_DATA record;
    const char* existing;  // "file", "read-only", "folder" or "" (nothing there)
    TFileAction action;
    std::uint8_t undo;
  } cases[] = {
      {"new file", Record("C:\\A\\new.dll", kOverwrite), "", TFileAction::Create, kDeleteCreated},
      {"new file without overwrite", Record("C:\\A\\new.dll"), "", TFileAction::Create, kDeleteCreated},
      // The Prepare steps reset it before the copy: its state is kept as well.
      {"existing file with overwrite", Record("C:\\A\\a.dll", kOverwrite), "read-only", TFileAction::Replace,
       kRestoreContent | kRestoreState},
      // Left, but reset and given its attributes and date.
      {"existing file without overwrite", Record("C:\\A\\a.dll"), "file", TFileAction::Keep, kRestoreState},
      {"OS filter leaves it out", Record("C:\\A\\xp.dll", kOverwrite, "5.1"), "", TFileAction::SkipForOS, kNothing},
      {"OS filter, but the file is there", Record("C:\\A\\xp.dll", kOverwrite, "5.1"), "file",
       TFileAction::SkipForOS, kRestoreState},
      {"OS filter that holds this version", Record("C:\\A\\7.dll", 0, "5.1,6.1"), "", TFileAction::Create,
       kDeleteCreated},
      // A registry script that is there is imported and deleted.
      {"existing registry script", Record("C:\\A\\s.reg", format::CFF_REGFILE), "file", TFileAction::Keep,
       kRestoreState | kRestoreContent},
      // Where a folder is, no file exists: the copy is tried (and skipped when the name stays taken).
      {"a folder where the file goes", Record("C:\\A\\d", kOverwrite), "folder", TFileAction::Create,
       kDeleteCreated},
      {"folder that exists", FolderRecord("C:\\A\\data\\"), "folder", TFileAction::FolderExists, kRestoreState},
      {"folder that does not", FolderRecord("C:\\A\\data\\"), "", TFileAction::MakeFolder, kNothing},
      {"folder record where a file is", FolderRecord("C:\\A\\data\\"), "file", TFileAction::MakeFolder, kNothing},
      {"support file", Record("C:\\Temp\\x.jpg", 0, "", format::file_type::kSupport), "file", TFileAction::Pass,
       kNothing},
  };
  for (const Case& c : cases) {
    Machine machine;
    const std::string path = FolderOfRecord(c.record.FileName);
    const std::string existing = c.existing;
    if (existing == "file") machine.File(path);
    if (existing == "read-only") machine.File(path, kReadOnly | kArchive);
    if (existing == "folder") machine.Folder(path);
    const TInstallPlan plan = machine.Plan({c.record});
    ASSERT_EQ(plan.Records.size(), 1u);
    EXPECT_EQ(plan.Records[0].Action, c.action) << c.what;
    EXPECT_EQ(plan.Records[0].Undo, c.undo) << c.what;
    if (c.action != TFileAction::Pass) {
      EXPECT_EQ(plan.Before(0).Exists, !existing.empty()) << c.what;
    }
  }
}

TEST(InstallPlan, LaterRecordsOfADestinationSeeWhatTheEarlierOnesDo) {
  Machine machine;
  machine.File("C:\\A\\old.txt", kReadOnly);
  machine.Folder("C:\\A");
  const TInstallPlan plan = machine.Plan({
      Record("C:\\A\\new.txt"),
      Record("c:\\a\\NEW.TXT"),              // exists by now, the run's own: kept, nothing to undo
      Record("C:\\A\\new.txt", kOverwrite),  // replaces the run's own file: nothing either
      Record("C:\\A\\old.txt"),              // kept: its state is saved once
      Record("C:\\A\\old.txt", kOverwrite),  // replaced: its content too, not its state again
      Record("C:\\A\\old.txt", kOverwrite),  // the old content is kept already
      FolderRecord("C:\\A\\"),
      FolderRecord("C:\\A\\"),
      FolderRecord("C:\\A\\made\\"),
      FolderRecord("C:\\A\\MADE\\"),  // made by the record before
  });
  const std::vector<std::pair<TFileAction, std::uint8_t>> expected = {
      {TFileAction::Create, kDeleteCreated},  {TFileAction::Keep, kNothing},
      {TFileAction::Replace, kNothing},       {TFileAction::Keep, kRestoreState},
      {TFileAction::Replace, kRestoreContent}, {TFileAction::Replace, kNothing},
      {TFileAction::FolderExists, kRestoreState}, {TFileAction::FolderExists, kNothing},
      {TFileAction::MakeFolder, kNothing},    {TFileAction::FolderExists, kNothing},
  };
  ASSERT_EQ(plan.Records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(plan.Records[i].Action, expected[i].first) << "record " << i;
    EXPECT_EQ(plan.Records[i].Undo, expected[i].second) << "record " << i;
  }
  // What the Prepare steps look at is the machine before the run, for every record of a name.
  EXPECT_FALSE(plan.Before(1).Exists);
  EXPECT_TRUE(plan.Before(5).Exists);
  EXPECT_EQ(plan.Before(5).Times.Attributes, kReadOnly);
  // Each destination is looked at once per record, folders without their backslash.
  EXPECT_EQ(machine.asked.size(), plan.Records.size());
  EXPECT_EQ(machine.asked[6], "C:\\A");
}

}  // namespace
