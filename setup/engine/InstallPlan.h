#pragma once
// What the install run will do with each file and folder record, and what it keeps to undo it,
// decided before anything is touched (pure: the machine is seen through a lookup).
//
// The run's steps then act on the plan: PrepareReplacedFiles and PrepareExistingFiles on what
// existed before the run, CopyFiles on each record's action, and each change is preceded by the
// undo entry its record needs (format/UndoRecord.h). Later records of one destination see what
// the earlier ones will have done: a file the run creates exists for the next record of its name,
// and is the run's own, so it needs no undo of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/SettingsBlock.h"
#include "format/UndoRecord.h"

// What was at a record's destination before the run: a file record's file, a folder record's
// folder.
struct TDestinationState {
  bool Exists = false;   // a file (for a folder record, a folder) of that name
  bool Folder = false;   // what is there is a folder
  format::TUndoTimes Times;  // its attributes and times, when something is there
};

enum class TFileAction : std::uint8_t {
  Pass,          // a support file or language pack: the loader's, not the run's
  Create,        // a file installed where none is
  Replace,       // installed over the existing file (CFF_OVERWRITE)
  Keep,          // the file exists and may not be overwritten: left, its attributes and date set
  SkipForOS,     // the Windows version filter leaves this Windows out
  MakeFolder,    // a folder record whose folder does not exist yet
  FolderExists,  // a folder record whose folder is there: only its attributes change
};

// What a record's changes need kept for their undo (bits).
namespace undo_need {
enum UndoNeed : std::uint8_t {
  kNothing = 0,
  kDeleteCreated = 1,   // the file is new: the rollback deletes it
  kRestoreContent = 2,  // the file is replaced or deleted: its old content is kept until the end
  kRestoreState = 4,    // its attributes or times change: they are kept
};
}  // namespace undo_need

struct TPlannedRecord {
  TFileAction Action = TFileAction::Pass;
  std::uint8_t Undo = undo_need::kNothing;
  std::uint32_t Before = 0;  // TInstallPlan::Existing's index + 1 of what was there; 0: nothing
};

struct TInstallPlan {
  std::vector<TPlannedRecord> Records;  // one per record of the file list, in its order: 8 bytes
  // What was at the destinations where something was: a new installation keeps none of these.
  std::vector<TDestinationState> Existing;
  // What was at record `index`'s destination before the run (what the Prepare steps look at).
  const TDestinationState& Before(std::size_t index) const;
};

// The plan for `files` (destinations resolved) on the Windows of `versionText` ("6.1"). `look`
// tells what is at a path (a folder record's without its trailing backslash); it is asked once per
// file and folder record.
TInstallPlan PlanInstall(const std::vector<format::TCOMPILE_FILE_DATA>& files, const std::string& versionText,
                         const std::function<TDestinationState(const std::string& path)>& look);

// A folder record's path without its trailing backslash.
std::string FolderOfRecord(const std::string& fileName);
