#pragma once
// The undo record of this install run, as the run writes it: each entry reaches the file before
// the change it covers (format/UndoRecord.h), so that the run can be rolled back when it fails, and
// a later start of setup or the uninstaller can roll it back when it was killed (win32/UndoReplay.h).
//
// The record lives in the undo folder (win32::UndoRecordFolder), which setup makes so that only
// the administrators and the system can reach it (and this account, when setup runs without
// administrator rights). A replaced or deleted file keeps its old content beside it under a name
// of 64 random bits ("kv_undo_<16 hex digits>.tmp"): a second name of the same file (a hard link)
// where the file system has them, else a copy. Both go when the run completes. So a file whose
// change is noted is replaced (a new file takes its name) or deleted, never written into: that
// would change the kept content as well.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "format/UndoRecord.h"
#include "win32/Handles.h"
#include "win32/UndoReplay.h"

class TUndoJournal {
 public:
  // Starts the record of a run of the product `uninstallKey`. Where it cannot be kept in the undo
  // folder (Windows names none, the folder or a record of that name is there and others can
  // change it, a record of that name is left from a run that could not be undone), it is kept in
  // `fallbackFolder` (the run's work folder), where only this run finds it: a failure is still
  // rolled back, a kill cannot be; the run's log says so. Throws SetupError when it cannot be
  // written anywhere.
  TUndoJournal(const std::string& uninstallKey, const std::string& productName, const std::string& fallbackFolder);
  // The record stays as it is (an unfinished run's, for the next start to roll back).
  ~TUndoJournal() = default;
  TUndoJournal(const TUndoJournal&) = delete;
  TUndoJournal& operator=(const TUndoJournal&) = delete;

  const std::string& Path() const { return FPath; }
  // Whether a later start of setup for the product (and its uninstaller) finds the record.
  bool Findable() const { return FFindable; }

  // Each call below writes its entry before the change; each throws SetupError when the entry
  // cannot be written (the change must then not be made).

  // A file record is about to be written through `temporary` (which does not exist yet). `undo`
  // as the plan says; for RestoreBackup, `backup` is the name KeepOldFile will keep the old file
  // under (BackupName) and `before` the file's state before the run.
  void FileRecord(const std::string& path, const std::string& temporary, format::TFileUndo undo,
                  const std::string& backup, const format::TUndoTimes& before);
  // How the old content of a file is kept.
  enum class TKeep {
    SecondName,  // a second name of the file where the file system has them, else a copy
    Copy,        // a copy: for a program a later replay may run from (the uninstaller), since a
                 // second name of a running program cannot be deleted
  };
  // Keeps the file at `path` under `backup`, just before it is replaced. False when the file is
  // gone by now (there is nothing to keep). Throws SetupError when it cannot be kept.
  bool KeepOldFile(const std::string& path, const std::string& backup, TKeep keep = TKeep::SecondName);
  // Any other file about to be created, replaced or deleted (a shortcut, the uninstaller, its log,
  // a registry script after its import): its old content kept, or its creation noted, once per
  // path in a run.
  void FileWillChange(const std::string& path, TKeep keep = TKeep::SecondName);
  // The attributes or times of what was at `path` before the run are about to change.
  void StateWillChange(const std::string& path, const format::TUndoTimes& before);
  void FolderWillBeCreated(const std::string& path);
  // The registry key `subkey` of `rootName` is about to be opened, created when missing: its
  // missing levels are noted, outermost first (once per key in a run).
  void KeyWillBeCreated(const std::string& rootName, const std::string& subkey);
  // A value is about to be written: its old type and data, or its absence (once per value).
  // `name` empty: the key's default value.
  void ValueWillChange(const std::string& rootName, const std::string& subkey, const std::string& name);
  // Every value of a key (the uninstall entry) is about to be rewritten: all of them as they are.
  void KeyValuesWillChange(const std::string& rootName, const std::string& subkey);
  // Something no record can undo is about to happen: named in the run's log when the run fails.
  void Irreversible(const std::string& text);

  // The run is complete: the commit is written, then the kept old files and the record are
  // deleted (the record is not read back: a large run's would be the largest thing in memory).
  // Never throws; what could not be deleted stays for the next start (the outcome says what).
  win32::TUndoOutcome Commit();
  // The run failed: every change is undone, the last first, and the record deleted. Never throws;
  // what could not be undone stays in the record for the next start, and the outcome says what.
  win32::TUndoOutcome RollBack();

  // What the record holds so far, for the run's log: its size, and the old files kept (as second
  // names, which take no room, and as copies, with their bytes). GBK.
  std::string Summary() const;

  // A new name beside `path` for keeping its old content, which nothing else can have taken.
  static std::string BackupName(const std::string& path);
  // What Windows says of the file or folder at `path`; Exists false when nothing is there.
  struct TState {
    bool Exists = false;
    bool Folder = false;
    format::TUndoTimes Times;
  };
  static TState StateOf(const std::string& path);

 private:
  void Write(const format::TUndoEntry& entry);
  // Whether `key` (a folded path or name) is seen for the first time in this run.
  bool First(std::set<std::string>& seen, const std::string& key);
  win32::TUndoOutcome Replay();

  std::string FPath;
  std::string FUninstallKey;
  bool FFindable = false;
  UniqueHandle FFile;
  std::set<std::string> FChangedFiles;
  std::set<std::string> FKnownKeys;
  std::set<std::string> FChangedValues;
  // The kept old files, for the commit: their paths one after another, each ended by a zero byte
  // (no string of its own each; an upgrade of a large product keeps tens of thousands).
  std::string FKeptFiles;
  std::uint64_t FRecordBytes = 0;
  std::uint64_t FLinkedFiles = 0;
  std::uint64_t FCopiedFiles = 0;
  std::uint64_t FCopiedBytes = 0;
};
