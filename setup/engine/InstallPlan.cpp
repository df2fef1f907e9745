#include "engine/InstallPlan.h"

#include <algorithm>

#include "settings/InstallPaths.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace {

// What the run will have done to a destination by the time a record of it comes.
struct TDestinationRun {
  bool Exists = false;
  bool Created = false;       // by an earlier record of this run: it is the run's own
  bool ContentKept = false;   // an earlier record keeps its old content
  bool StateKept = false;     // an earlier record keeps its old attributes and times
};

bool Has(const format::TCOMPILE_FILE_DATA& file, std::uint16_t flag) { return (file.Flags & flag) != 0; }

bool Planned(std::uint8_t type) { return type == format::file_type::kFile || type == format::file_type::kFolder; }

// Each record's previous record of the same destination (same type, ASCII case ignored), or
// kNone. Sorted by a hash of the folded path rather than kept in a map of paths: a large package
// plans tens of thousands of records, and this costs 12 bytes a record while the plan is made
// (paths of one hash are told apart by comparing them).
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::vector<std::uint32_t> PreviousOfSameDestination(const std::vector<format::TCOMPILE_FILE_DATA>& files) {
  std::vector<std::uint32_t> previous(files.size(), kNone);
  auto folded = [&](std::size_t index) {
    return std::to_string(files[index].FileType) + gbk::ToAsciiUpper(files[index].FileName);
  };
  // The hash in the high half, the record's index in the low one: sorted, the records of one hash
  // follow one another in record order.
  std::vector<std::uint64_t> keys;
  keys.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!Planned(files[i].FileType)) continue;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : folded(i)) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    keys.push_back((static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint32_t>(i));
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t start = 0; start < keys.size();) {
    std::size_t end = start + 1;
    while (end < keys.size() && (keys[end] >> 32) == (keys[start] >> 32)) ++end;
    for (std::size_t a = start + 1; a < end; ++a) {
      const std::string path = folded(static_cast<std::uint32_t>(keys[a]));
      for (std::size_t b = a; b-- > start;) {
        if (folded(static_cast<std::uint32_t>(keys[b])) == path) {
          previous[static_cast<std::uint32_t>(keys[a])] = static_cast<std::uint32_t>(keys[b]);
          break;
        }
      }
    }
    start = end;
  }
  return previous;
}

}  // namespace

const TDestinationState& TInstallPlan::Before(std::size_t index) const {
  static const TDestinationState nothing;
  const std::uint32_t before = Records[index].Before;
  return before == 0 ? nothing : Existing[before - 1];
}

std::string FolderOfRecord(const std::string& fileName) {
  std::string folder = fileName;
  if (EndsWithBackslash(folder)) folder.pop_back();
  return folder;
}

TInstallPlan PlanInstall(const std::vector<format::TCOMPILE_FILE_DATA>& files, const std::string& versionText,
                         const std::function<TDestinationState(const std::string& path)>& look) {
  using namespace undo_need;
  TInstallPlan plan;
  plan.Records.resize(files.size());
  const std::vector<std::uint32_t> previous = PreviousOfSameDestination(files);
  std::vector<TDestinationRun> runs(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const format::TCOMPILE_FILE_DATA& file = files[i];
    TPlannedRecord& record = plan.Records[i];
    if (!Planned(file.FileType)) continue;
    const bool folder = file.FileType == format::file_type::kFolder;
    const TDestinationState before = look(folder ? FolderOfRecord(file.FileName) : file.FileName);
    if (before.Exists) {
      plan.Existing.push_back(before);
      record.Before = static_cast<std::uint32_t>(plan.Existing.size());
    }
    const bool there = before.Exists && before.Folder == folder;
    TDestinationRun run;
    if (previous[i] != kNone) {
      run = runs[previous[i]];
    } else {
      run.Exists = there;
    }
    // Changes to what was there before the run need their undo; the run's own file needs none, nor
    // one whose old content an earlier record keeps already.
    const bool original = there && !run.Created && !run.ContentKept;

    if (folder) {
      record.Action = run.Exists ? TFileAction::FolderExists : TFileAction::MakeFolder;
      // Both Prepare steps reset its attributes and FinishFiles sets them.
      if (original && !run.StateKept) record.Undo = kRestoreState;
      if (!run.Exists) run.Created = true;
      run.Exists = true;
      if (record.Undo & kRestoreState) run.StateKept = true;
      runs[i] = run;
      continue;
    }

    const bool eligible = MatchesOSFilter(file.OSVersions, versionText);
    if (!eligible) {
      record.Action = TFileAction::SkipForOS;
    } else if (!run.Exists) {
      record.Action = TFileAction::Create;
    } else {
      record.Action = Has(file, format::CFF_OVERWRITE) ? TFileAction::Replace : TFileAction::Keep;
    }
    switch (record.Action) {
      case TFileAction::Create:
        record.Undo = kDeleteCreated;
        run.Created = true;
        run.Exists = true;
        break;
      case TFileAction::Replace:
        if (original) {
          record.Undo = kRestoreContent;
          // The Prepare steps reset its attributes before the copy, and a file left in use gets its
          // attributes and date from FinishFiles: the old content comes back with its state, but
          // in both cases there is no copy to bring back.
          if (!run.StateKept) record.Undo |= kRestoreState;
        }
        run.ContentKept = true;
        break;
      case TFileAction::Keep:
      case TFileAction::SkipForOS:
        // An existing file is reset by the Prepare steps and given its attributes and date by
        // FinishFiles; a registry script there is deleted after its import.
        if (original && !run.StateKept) record.Undo = kRestoreState;
        if (original && Has(file, format::CFF_REGFILE)) {
          record.Undo |= kRestoreContent;
          run.ContentKept = true;
        }
        break;
      default:
        break;
    }
    if (record.Undo & kRestoreState) run.StateKept = true;
    runs[i] = run;
  }
  return plan;
}
