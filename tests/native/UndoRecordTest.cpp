// The undo record: entries as written, a record cut short by a kill, damage, and what replaying
// a record does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/FormatError.h"
#include "format/UndoRecord.h"

using namespace format;

namespace {

// Has to be the first entry, as ReadUndoRecord refuses a record that begins with another kind. The
// product name is GBK and must come back byte for byte.
TUndoEntry Head() {
  TUndoEntry entry;
  entry.Kind = undo_kind::kHead;
  entry.UninstallKey = "KEY-1";
  entry.ProductName = "\xB2\xE2\xCA\xD4";  // 测试
  entry.PointerSize = 4;
  return entry;
}

TUndoEntry FileEntry(const std::string& path, const std::string& temporary, TFileUndo undo,
                     const std::string& backup = "") {
  TUndoEntry entry;
  entry.Kind = undo_kind::kFile;
  entry.Path = path;
  entry.Temporary = temporary;
  entry.FileUndo = undo;
  entry.Backup = backup;
  // Attributes and times matter where an old file is brought back; for the other two kinds Times
  // keeps its default.
  if (undo == TFileUndo::RestoreBackup) entry.Times = {0x21, 1, 2, 0x01D9'0000'1234'5678ull};
  return entry;
}

// For kinds described by Path alone. With kIrreversible, Path holds the command that was run
// instead of a file.
TUndoEntry Simple(undo_kind::UndoKind kind, const std::string& path) {
  TUndoEntry entry;
  entry.Kind = kind;
  entry.Path = path;
  return entry;
}

// A value that was absent keeps its name, because undoing has to know what to remove, but has type
// 0 and no data. The old data is "old" in UTF-16 with its terminator, 8 bytes of type 1, a string.
TUndoEntry ValueEntry(const std::string& name, bool existed) {
  TUndoEntry entry;
  entry.Kind = undo_kind::kValue;
  entry.Root = "HKEY_LOCAL_MACHINE";
  entry.Subkey = "SOFTWARE\\A";
  entry.Existed = existed;
  entry.Values = {{name, existed ? 1u : 0u, existed ? Bytes{'o', 0, 'l', 0, 'd', 0, 0, 0} : Bytes{}}};
  return entry;
}

// A record of a run that touched one of everything, in the order a run writes them.
std::vector<TUndoEntry> RunEntries() {
  TUndoEntry state = Simple(undo_kind::kState, "C:\\App\\kept.txt");
  state.Times = {0x01, 11, 12, 13};
  TUndoEntry key;
  key.Kind = undo_kind::kKey;
  key.Root = "HKEY_CURRENT_USER";
  key.Subkey = "Software\\New";
  TUndoEntry entry;
  entry.Kind = undo_kind::kKeyValues;
  entry.Root = "HKEY_LOCAL_MACHINE";
  entry.Subkey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KEY-1";
  entry.Existed = true;
  // The second value has an empty name, which is how the registry names a key's default value; it
  // is a 4-byte number, type 4. Together they check that neither an empty name nor a second value
  // gets lost.
  entry.Values = {{"DisplayName", 1, {'A', 0, 0, 0}}, {"", 4, {1, 0, 0, 0}}};
  // The order carries meaning, as the undo test expects the steps in reverse. old.dll is written
  // twice: the first entry holds the backup of the original, the second says Nothing, because a
  // copy taken then would be of the run's own file. The last entry is also the one the test of cut
  // writes shortens.
  return {Head(),
          Simple(undo_kind::kFolder, "C:\\App\\new"),
          FileEntry("C:\\App\\new\\a.dll", "C:\\App\\new\\kv_1234.tmp", TFileUndo::DeleteFile),
          state,
          FileEntry("C:\\App\\old.dll", "C:\\App\\kv_2000.tmp", TFileUndo::RestoreBackup, "C:\\App\\kv_undo_1.tmp"),
          FileEntry("C:\\App\\old.dll", "C:\\App\\kv_2001.tmp", TFileUndo::Nothing),
          Simple(undo_kind::kIrreversible, "regsvr32 C:\\App\\old.dll"),
          key,
          ValueEntry("Present", true),
          ValueEntry("Absent", false),
          entry};
}

// Magic and entries are simply joined, without a count or an index, so bytes cut off the end give
// what an interrupted run leaves behind.
Bytes Record(const std::vector<TUndoEntry>& entries) {
  Bytes file = UndoRecordMagic();
  for (const TUndoEntry& entry : entries) {
    const Bytes bytes = WriteUndoEntry(entry);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

TUndoEntry Commit() {
  TUndoEntry entry;
  entry.Kind = undo_kind::kCommit;
  return entry;
}

// Turns a step into a short line, so that a whole plan can be compared as a list of strings and a
// difference is readable in the test output.
std::string StepText(const TUndoStep& step) {
  // Indexed by the number of the action, without a check: the names have to stay in the order of
  // TUndoAction, and a new action needs its name here.
  static const char* const kNames[] = {"delete", "restore", "state", "folder", "key", "set", "unset", "values",
                                       "delete backup"};
  std::string text = kNames[static_cast<int>(step.Action)];
  if (!step.Path.empty()) text += " " + step.Path;
  if (step.Action == TUndoAction::RestoreFile) text += " from " + step.Entry->Backup;
  // SetKeyValues puts back a whole key, so naming its first value would mislead; its line is just
  // "values". A step for one value reads "unset Absent".
  if (!step.Entry->Values.empty() && step.Action != TUndoAction::SetKeyValues) text += " " + step.Entry->Values[0].Name;
  if (!step.Entry->Subkey.empty() && step.Action == TUndoAction::RemoveKey) text += " " + step.Entry->Subkey;
  return text;
}

}  // namespace

TEST(UndoRecord, EveryKindOfEntryReadsBackAsWritten) {
  const std::vector<TUndoEntry> entries = RunEntries();
  const TUndoRecord record = ReadUndoRecord(ByteView(Record(entries)));
  EXPECT_FALSE(record.Committed);
  EXPECT_FALSE(record.Torn);
  ASSERT_EQ(record.Entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TUndoEntry& a = entries[i];
    const TUndoEntry& b = record.Entries[i];
    // Adds the index of the entry to each failure below, which would otherwise not tell which one
    // differs.
    SCOPED_TRACE(i);
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.Path, b.Path);
    EXPECT_EQ(a.Temporary, b.Temporary);
    EXPECT_EQ(a.FileUndo, b.FileUndo);
    EXPECT_EQ(a.Backup, b.Backup);
    EXPECT_EQ(a.Times.Attributes, b.Times.Attributes);
    EXPECT_EQ(a.Times.LastWrite, b.Times.LastWrite);
    EXPECT_EQ(a.Times.Creation, b.Times.Creation);
    EXPECT_EQ(a.Root, b.Root);
    EXPECT_EQ(a.Subkey, b.Subkey);
    EXPECT_EQ(a.Existed, b.Existed);
    ASSERT_EQ(a.Values.size(), b.Values.size());
    for (std::size_t v = 0; v < a.Values.size(); ++v) {
      EXPECT_EQ(a.Values[v].Name, b.Values[v].Name);
      EXPECT_EQ(a.Values[v].Type, b.Values[v].Type);
      EXPECT_EQ(a.Values[v].Data, b.Values[v].Data);
    }
    EXPECT_EQ(a.UninstallKey, b.UninstallKey);
    EXPECT_EQ(a.ProductName, b.ProductName);
    EXPECT_EQ(a.PointerSize, b.PointerSize);
  }
}

// The cut runs from 1 to lastSize - 1 bytes. Removing all lastSize bytes would end the file
// exactly behind the entry before, which is a whole record and not a torn one. The earlier entries
// have to survive each cut, since they are what undoing needs.
TEST(UndoRecord, AWriteCutShortAtAnyByteEndsTheRecordBeforeThatEntry) {
  std::vector<TUndoEntry> entries = RunEntries();
  const Bytes whole = Record(entries);
  const std::size_t lastSize = WriteUndoEntry(entries.back()).size();
  for (std::size_t cut = 1; cut < lastSize; ++cut) {
    const Bytes shortened(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
    const TUndoRecord record = ReadUndoRecord(ByteView(shortened));
    EXPECT_TRUE(record.Torn) << cut;
    EXPECT_EQ(record.Entries.size(), entries.size() - 1) << cut;
  }
  // The last entry's bytes not yet written: zeros in their place, as a file system may leave them.
  Bytes zeroed = whole;
  // The file keeps its full length here, so comparing lengths cannot reveal the missing bytes; the
  // content of the entry has to.
  std::fill(zeroed.end() - 6, zeroed.end(), 0);
  EXPECT_TRUE(ReadUndoRecord(ByteView(zeroed)).Torn);
  // A run killed before its head: only the magic, or not even that in full.
  EXPECT_TRUE(ReadUndoRecord(ByteView(UndoRecordMagic())).Torn);
}

// Torn is reserved for the end of the record. A bad entry with others behind it cannot come from a
// write cut short, so reading throws instead of undoing just a part of the run.
TEST(UndoRecord, DamageBeforeTheLastEntryIsRefusedNamingTheEntry) {
  const std::vector<TUndoEntry> entries = RunEntries();
  const Bytes whole = Record(entries);
  // Offset of the second entry: the magic, then the head. Messages count from zero, so this is
  // "entry 1".
  const std::size_t second = kUndoMagicSize + WriteUndoEntry(entries[0]).size();
  struct Case {
    const char* what;
    Bytes bytes;
    const char* expected;
  } cases[] = {
      {"a byte of the second entry flipped", whole, "entry 1 at offset"},
      {"no magic", Bytes(whole.begin() + 1, whole.end()), "magic"},
      {"no head first", Record({Simple(undo_kind::kFolder, "C:\\x")}), "first entry is no head"},
      {"an entry after the commit", Record({Head(), Commit(), Simple(undo_kind::kFolder, "C:\\x")}),
       "follows the commit"},
  };
  // The first case starts as an intact copy and is damaged here. Flipping a bit changes the byte
  // whatever its value was.
  cases[0].bytes[second + 9] ^= 0x20;
  for (const Case& c : cases) {
    try {
      ReadUndoRecord(ByteView(c.bytes));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << c.what << ": " << error.what();
    }
  }
}

// Last change first: new files are gone before their folder, which could not be removed while it
// holds any. The head and the irreversible command give no step. A file entry gives up to two, the
// file itself and then its temporary, so 11 entries make 11 steps.
TEST(UndoRecord, AnUnfinishedRunIsUndoneLastChangeFirst) {
  const TUndoRecord record = ReadUndoRecord(ByteView(Record(RunEntries())));
  std::vector<std::string> steps;
  for (const TUndoStep& step : PlanUndo(record)) steps.push_back(StepText(step));
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "values",
                       // A value that was absent goes; one that was there gets its old data back.
                       "unset Absent",
                       "set Present",
                       "key Software\\New",
                       // The second write of old.dll: only its temporary file, the first entry
                       // brings the old file back.
                       "delete C:\\App\\kv_2001.tmp",
                       "restore C:\\App\\old.dll from C:\\App\\kv_undo_1.tmp",
                       "delete C:\\App\\kv_2000.tmp",
                       "state C:\\App\\kept.txt",
                       "delete C:\\App\\new\\a.dll",
                       "delete C:\\App\\new\\kv_1234.tmp",
                       "folder C:\\App\\new",
                   }));
}

TEST(UndoRecord, AFinishedRunOnlyLosesTheBackupsOfReplacedFiles) {
  std::vector<TUndoEntry> entries = RunEntries();
  // The commit turns the plan around: the changes stay and the backups go. One entry in
  // RunEntries() has a backup, hence a single step.
  entries.push_back(Commit());
  const TUndoRecord record = ReadUndoRecord(ByteView(Record(entries)));
  EXPECT_TRUE(record.Committed);
  const std::vector<TUndoStep> steps = PlanUndo(record);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(StepText(steps[0]), "delete backup C:\\App\\kv_undo_1.tmp");
}
