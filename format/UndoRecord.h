#pragma once
// The undo record of an install run: what the run is about to change, each entry written before
// the change it covers, so that a run that fails, or is killed at any moment, can be rolled back,
// and a finished run's leftovers (the old files kept for the rollback) removed.
//
//   offset 0  magic "KVUNDO" 0x0D 0x0A (8 bytes)
//   offset 8  entries, one after another, each:
//               4 bytes  L: the byte length of kind and fields
//               1 byte   kind (undo_kind)
//               L - 1    the kind's fields (below)
//               4 bytes  CRC-32 of kind and fields
//
// "string" is an int32 byte count and that many GBK bytes; "bytes" the same for raw data; "times"
// is 4 bytes of attributes and three 8-byte file times (creation, last access, last write: 100 ns
// since 1601, UTC, as Windows keeps them).
//
//   kHead        string UninstallKey, string ProductName, 1 byte pointer size of the writing
//                program (4 or 8: its registry view)
//   kFile        string Path, string Temporary (empty: none), 1 byte FileUndo, string Backup
//                (empty unless RestoreBackup), times (the file's before the run, RestoreBackup only)
//   kState       string Path, times: attributes and times set back as they were
//   kFolder      string Path: a folder the run creates
//   kKey         string Root, string Subkey: a registry key the run creates
//   kValue       string Root, string Subkey, string Name ("" the default value), 1 byte Existed,
//                4 bytes Type, bytes Data (as RegQueryValueExW gives it)
//   kKeyValues   string Root, string Subkey, 1 byte Existed, 4 bytes count, count x (string Name,
//                4 bytes Type, bytes Data): every value of a key (the uninstall entry) as it was
//   kIrreversible string Text: something the run did that nothing can undo (a program it ran)
//   kCommit      no fields: the run is complete; only the backups remain to be deleted
//
// An entry reaches the file in one write before its change begins. A run killed while writing
// leaves the last entry short; its change never began, so the reader ends there.

#include <cstdint>
#include <string>
#include <vector>

#include "format/Bytes.h"

namespace format {

constexpr std::size_t kUndoMagicSize = 8;
// A record larger than this is none the installer wrote.
constexpr std::size_t kMaxUndoRecordSize = 256u * 1024 * 1024;

namespace undo_kind {
enum UndoKind : std::uint8_t {
  kHead = 1,
  kFile = 2,
  kState = 3,
  kFolder = 4,
  kKey = 5,
  kValue = 6,
  kKeyValues = 7,
  kIrreversible = 8,
  kCommit = 9,
};
}  // namespace undo_kind

// What undoing a kFile entry does with its Path.
enum class TFileUndo : std::uint8_t {
  Nothing = 0,        // an earlier entry of this run covers the path already
  DeleteFile = 1,     // the run creates it: it goes
  RestoreBackup = 2,  // the run replaces or deletes it: the old file, kept under Backup, comes back
};

struct TUndoTimes {
  std::uint32_t Attributes = 0;
  std::uint64_t Creation = 0;
  std::uint64_t LastAccess = 0;
  std::uint64_t LastWrite = 0;
};

struct TUndoValue {
  std::string Name;
  std::uint32_t Type = 0;
  Bytes Data;
};

// One entry; which fields count depends on Kind (see the table above).
struct TUndoEntry {
  undo_kind::UndoKind Kind = undo_kind::kHead;
  std::string Path;       // kFile, kState, kFolder; kIrreversible: its text
  std::string Temporary;  // kFile
  TFileUndo FileUndo = TFileUndo::Nothing;
  std::string Backup;  // kFile
  TUndoTimes Times;    // kFile (RestoreBackup), kState
  std::string Root;    // kKey, kValue, kKeyValues: the root key's name ("HKEY_LOCAL_MACHINE", ...)
  std::string Subkey;
  bool Existed = false;            // kValue, kKeyValues
  std::vector<TUndoValue> Values;  // kValue: the one value; kKeyValues: all of them
  std::string UninstallKey;        // kHead
  std::string ProductName;         // kHead
  std::uint8_t PointerSize = 0;    // kHead
};

// The magic every record starts with.
Bytes UndoRecordMagic();
// One entry as the record stores it, framed and checksummed. Throws FormatError when a field is
// too long for its count.
Bytes WriteUndoEntry(const TUndoEntry& entry);

struct TUndoRecord {
  std::vector<TUndoEntry> Entries;  // in the order written; the first is the head
  bool Committed = false;           // a kCommit entry was written
  bool Torn = false;                // the last entry was cut short (the change it covered never began)
};

// Parses a record. Throws FormatError naming the entry when it is damaged: a wrong magic, a first
// entry that is no head, a checksum that does not match, fields that do not fill their entry, an
// unknown kind, anything after the commit.
TUndoRecord ReadUndoRecord(ByteView file);

// What replaying a record does, step by step (pure: the caller carries the steps out).
enum class TUndoAction {
  DeleteFile,     // Path, when it exists (a temporary file, a file the run created, a backup)
  RestoreFile,    // Backup back to Path, replacing what is there, then Times set; nothing when the
                  // backup is gone (the run never got to replace Path)
  SetState,       // Path's attributes and times set to Times
  RemoveFolder,   // Path, when it exists and is empty
  RemoveKey,      // Root\Subkey, when it exists and holds no values and no subkeys
  SetValue,       // Values[0] written to Root\Subkey as it was
  DeleteValue,    // Values[0]'s name removed from Root\Subkey
  SetKeyValues,   // Root\Subkey's values made exactly Values; the key removed when !Existed
  DeleteBackup,   // Path, a completed run's kept old file, when it exists
};

struct TUndoStep {
  TUndoAction Action;
  const TUndoEntry* Entry;  // into the record the steps were planned from
  std::string Path;         // DeleteFile: which file (an entry may name its temporary and its path)
};

// A record without a commit: every change undone, the last first. A committed record: only the
// backups of replaced files deleted. `record` must outlive the steps.
std::vector<TUndoStep> PlanUndo(const TUndoRecord& record);

}  // namespace format
