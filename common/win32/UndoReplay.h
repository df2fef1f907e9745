#pragma once
// Replaying an install run's undo record (format/UndoRecord.h): the rollback of a run that failed
// or was killed, or, for a run that completed, the removal of what it kept for a rollback. setup
// replays the record of its own failed run, and, at its next start for the same UninstallKey,
// the record a killed run left; the uninstaller does the same before it reads its log.
//
// Both run with administrator rights, so a record is replayed only when nobody besides the
// administrators can change or replace it (win32/WriteTrust.h), and nothing is done through a
// link found on a path the record names (win32/PathLinks.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// Where the records are kept: "<the data folder of all users>\SetupUndo" (C:\ProgramData on
// Windows Vista and later), outside any user's reach once setup has made it so. Empty when Windows
// names no such folder. GBK.
std::string UndoRecordFolder();

// The record of a product: `folder`, the uninstall key made a file name (letters, digits and
// "-_.{}" as they are, every other byte as "%XX"), ".undo".
std::string UndoRecordPath(const std::string& folder, const std::string& uninstallKey);

struct TUndoOutcome {
  enum class TResult {
    NoRecord,    // there is none
    RolledBack,  // an unfinished run's changes are undone; the record is gone
    Finished,    // a completed run's backups are gone, and the record with them
    Incomplete,  // some steps failed (Problems); the record stays for another try
    Refused,     // not replayed at all (Refusal says why); the record stays as it is
    Busy,        // another program (another setup of the product) has it open
  };
  TResult Result = TResult::NoRecord;
  // The record is a completed run's: only its kept old files were to go, so nothing that stays
  // makes the machine any less complete (Incomplete then means some of them are still there).
  bool Committed = false;
  std::string ProductName;                // from the record's head
  std::vector<std::string> Irreversible;  // what the run did that nothing can undo
  std::vector<std::string> Problems;      // each step that failed, in words (GBK)
  std::string Refusal;
};

// Replays the record at `path` for the product `uninstallKey`: the rollback of an unfinished run,
// last change first, or the removal of a completed run's backups. A record that others can change
// or replace, that is damaged, that another product (its head names another key, ASCII case
// ignored) or another build (a 32-bit record for a 64-bit program, or the other way round: they
// see other registry views) wrote, is left as it is: Refused. When every step succeeded the record
// is deleted, and its folder when that is left empty. Never throws but std::bad_alloc.
// `runningProgram` (the uninstaller replaying the record before it removes the installation)
// cannot be replaced or deleted while it runs: the steps on it are left to it (a kept old file of
// it is deleted instead of put back), since it removes its own file when it has done.
TUndoOutcome ReplayUndoRecord(const std::string& path, const std::string& uninstallKey,
                              const std::string& runningProgram = std::string());

// The replay of a record's bytes alone, for the run that wrote it and read it back through the
// handle it kept the record open by (nobody else could change it meanwhile): the same checks of
// what the record holds and the same steps, but the record is not deleted; DeleteUndoRecord does
// that once the run has closed it.
TUndoOutcome ReplayUndoBytes(const std::vector<std::uint8_t>& bytes, const std::string& uninstallKey,
                             const std::string& runningProgram = std::string());
// Deletes a replayed record, and its folder when that is the undo folder and left empty. False,
// with the problem added to `outcome` (which becomes Incomplete), when the record stays.
bool DeleteUndoRecord(const std::string& path, TUndoOutcome& outcome);

// Deletes a completed run's kept old file (a "kv_undo_" name, format/UndoRecord.h), read-only or
// not, or, when it is in use, names it for deletion at the next start of Windows; the problem in
// words (GBK) when neither can be done. A file that is gone already counts as deleted.
std::optional<std::string> DeleteKeptFile(const std::string& path);

// The outcome as the run log's JSON form names it (win32/RunLog.h, step "undo"): "rolled-back",
// "finished", "incomplete", "refused", "busy"; empty for NoRecord.
const char* UndoOutcomeWord(const TUndoOutcome& outcome);

// The outcome in words for a message or a log (GBK): what was done, what could not be undone.
std::string UndoOutcomeText(const TUndoOutcome& outcome, const std::string& path);

}  // namespace win32
