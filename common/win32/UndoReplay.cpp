/*
 * Undoes what an install run changed on disk and in the registry, or clears away the old files a
 * completed run kept, by carrying out the steps planned from its undo record. ReplayUndoRecord
 * opens and checks the record, hands its bytes to ReplayUndoBytes while the handle still shuts
 * writers out, then closes it and deletes the record if no step failed. ReplayUndoBytes refuses a
 * damaged or foreign record before TReplay touches anything. Removal steps take what is already
 * gone as done, so a record that stays can be replayed again; a failure is collected in words and
 * does not stop later steps.
 */
#include "win32/UndoReplay.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "format/FormatError.h"
#include "format/UndoRecord.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/ErrorText.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"
#include "win32/HeldFile.h"
#include "win32/PathLinks.h"
#include "win32/RegistryRoots.h"
#include "win32/WriteTrust.h"

namespace win32 {

namespace {

// Part of the path by which a later start finds a record again: with another name here, records
// already written would no longer be found.
constexpr const char* kFolderName = "SetupUndo";

using format::TUndoAction;
using format::TUndoEntry;
using format::TUndoStep;

// The registry calls return these same codes for a missing key or value, so the test serves files
// and registry alike.
bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Splits a 64-bit count into the two halves Windows wants: 0x01D9000000000005 gives high
// 0x01D90000 and low 5. SetState's `differs` joins them the other way round.
FILETIME Time(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

// Carries out the steps, collecting what failed.
class TReplay {
 public:
  explicit TReplay(std::string runningProgram) : runningProgram_(std::move(runningProgram)) {}

  // In the order of the steps. ReplayUndoBytes takes the list when all steps have run; if it is
  // empty, the replay succeeded.
  std::vector<std::string> Problems;

  // Every step must carry an entry, since it is dereferenced before the action is looked at.
  // Deletions of files and backups go by the step's own path, the other actions by what the entry
  // holds.
  void Run(const TUndoStep& step) {
    const TUndoEntry& entry = *step.Entry;
    // The test for an empty name comes first: an empty name would equal the path of any step that
    // has none, and that step would be skipped.
    if (!runningProgram_.empty() && gbk::EqualsIgnoreAsciiCase(step.Path, runningProgram_)) {
      // Its own file is the running program's to remove; an old copy of it is not needed.
      if (step.Action == TUndoAction::RestoreFile) DeleteBackup(entry.Backup);
      return;
    }
    switch (step.Action) {
      case TUndoAction::DeleteFile:
        DeleteFileStep(step.Path);
        break;
      case TUndoAction::RestoreFile:
        RestoreFile(entry);
        break;
      case TUndoAction::SetState:
        SetState(entry.Path, entry.Times);
        break;
      case TUndoAction::RemoveFolder:
        RemoveFolder(entry.Path);
        break;
      case TUndoAction::RemoveKey:
        RemoveKey(entry);
        break;
      case TUndoAction::SetValue:
      case TUndoAction::DeleteValue:
        Value(entry, step.Action == TUndoAction::SetValue);
        break;
      case TUndoAction::SetKeyValues:
        KeyValues(entry);
        break;
      case TUndoAction::DeleteBackup:
        DeleteBackup(step.Path);
        break;
    }
  }

 private:
  void Fail(const std::string& what, DWORD error) { Problems.push_back(what + "：" + SystemErrorText(error)); }

  // A link on the way could lead the step anywhere: the step is left out.
  bool Linked(const std::string& path) {
    // A link counts as a problem too, so a replay that meets one ends as Incomplete and the record
    // is kept.
    const std::string link = LinkOnPath(path);
    if (link.empty()) return false;
    Problems.push_back("“" + path + "”：“" + link + "”是一个链接，没有经过它恢复");
    return true;
  }

  void DeleteFileStep(const std::string& path) {
    if (Linked(path)) return;
    const std::wstring wide = wintext::ToWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!Gone(GetLastError())) Fail("无法删除“" + path + "”", GetLastError());
      return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;  // not the file the run made
    // DeleteFileW refuses a read-only file, so the attribute has to go first.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(wide.c_str()) && !Gone(GetLastError())) Fail("无法删除“" + path + "”", GetLastError());
  }

  // A completed run's kept old file goes without the link check, which costs a look at every
  // folder above it (a run over a large installation keeps thousands): its name holds 64 random
  // bits, so a link put in a folder on its way could only lead the deletion to a file of that
  // name elsewhere, which only the run itself can have made.
  void DeleteBackup(const std::string& path) {
    if (const std::optional<std::string> problem = DeleteKeptFile(path)) Problems.push_back(*problem);
  }

  void RestoreFile(const TUndoEntry& entry) {
    // Both ends of the move are checked, as a link on either would take the old file from, or put
    // it in, another place. The first link found ends the step, so it is reported once.
    if (Linked(entry.Backup) || Linked(entry.Path)) return;
    const std::wstring backup = wintext::ToWide(entry.Backup);
    const std::wstring path = wintext::ToWide(entry.Path);
    // No backup: the run never came to replace the file (or this step was done before).
    if (GetFileAttributesW(backup.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    // Windows refuses to replace a read-only file.
    const DWORD current = GetFileAttributesW(path.c_str());
    if (current != INVALID_FILE_ATTRIBUTES && (current & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // Copying is not allowed for here, so the backup must lie on the same volume as the file.
    // Write-through makes the call wait until the move is done on the disk, before the step can
    // count as done and the record be deleted.
    if (!MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Fail("无法恢复“" + entry.Path + "”（原文件保存在“" + entry.Backup + "”）", GetLastError());
      return;
    }
    // Two names of one file (the run kept the old file but never replaced it): a rename between
    // them may leave both, as on Unix, where Wine runs.
    if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // Here both names may stand for the same file, so clearing the attributes also clears them
      // on the restored one; SetState below puts them back and therefore has to come last.
      SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(backup.c_str());
    }
    SetState(entry.Path, entry.Times);
  }

  // Only what differs is set: a time the file system keeps finer than Windows' 100 ns would lose
  // its last digits, and Wine would store attributes it had not stored before.
  void SetState(const std::string& path, const format::TUndoTimes& times) {
    // Serves both the step of its own and the end of RestoreFile, and takes files and folders
    // alike.
    if (Linked(path)) return;
    const std::wstring wide = wintext::ToWide(path);
    WIN32_FILE_ATTRIBUTE_DATA current{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &current)) return;  // gone: nothing to set
    // A recorded time of 0 means there is none to restore, so it never differs.
    const auto differs = [](std::uint64_t wanted, const FILETIME& now) {
      return wanted != 0 && wanted != ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    };
    const bool creation = differs(times.Creation, current.ftCreationTime);
    // A last access time that differs alone does not get the item opened below; it is written only
    // together with one of the other two.
    const bool access = differs(times.LastAccess, current.ftLastAccessTime);
    const bool write = differs(times.LastWrite, current.ftLastWriteTime);
    // The times first: a read-only file still lets its times be written, but clearing the
    // attribute for them would be a change of its own.
    if (creation || write) {
      // Backup semantics are needed to open a folder at all. The reparse point flag opens a link
      // itself instead of its target, should one have appeared since the check above.
      UniqueHandle item(CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (item.Valid()) {
        const FILETIME c = Time(times.Creation), a = Time(times.LastAccess), w = Time(times.LastWrite);
        // A null pointer leaves that time as it is.
        SetFileTime(item.Get(), creation ? &c : nullptr, access ? &a : nullptr, write ? &w : nullptr);
      }
    }
    // Whether an item is a folder cannot be set through its attributes, so that bit is left out of
    // both sides of the comparison.
    const DWORD kept = ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    DWORD attributes = times.Attributes & kept;
    // No attributes at all is written as FILE_ATTRIBUTE_NORMAL (0x80). A plain folder has 0x10,
    // which becomes 0 and then 0x80 on both sides, so nothing is set.
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    DWORD now = current.dwFileAttributes & kept;
    if (now == 0) now = FILE_ATTRIBUTE_NORMAL;
    if (attributes == now) return;
    if (!SetFileAttributesW(wide.c_str(), attributes)) Fail("无法恢复“" + path + "”的属性", GetLastError());
  }

  void RemoveFolder(const std::string& path) {
    if (Linked(path)) return;
    // Windows removes only an empty folder, so the steps that clear out the run's own files must
    // have come before this one.
    if (RemoveDirectoryW(wintext::ToWide(path).c_str())) return;
    const DWORD error = GetLastError();
    // What someone else put into the folder meanwhile keeps it: it is theirs now.
    if (Gone(error) || error == ERROR_DIR_NOT_EMPTY) return;
    Fail("无法删除文件夹“" + path + "”", error);
  }

  static std::string KeyText(const TUndoEntry& entry) { return entry.Root + "\\" + entry.Subkey; }

  // Deletes the key only when it is empty. RegDeleteKeyW refuses a key with subkeys but would take
  // one with values along with them, so both are counted first.
  void RemoveKey(const TUndoEntry& entry) {
    const HKEY root = RootKeyByName(entry.Root);
    const std::wstring subkey = wintext::ToWide(entry.Subkey);
    UniqueRegKey key;
    LSTATUS status = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
    if (Gone(static_cast<DWORD>(status))) return;
    DWORD subkeys = 0, values = 0;
    if (status == ERROR_SUCCESS) {
      status = RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr);
    }
    if (status != ERROR_SUCCESS) return Fail("无法删除注册表键“" + KeyText(entry) + "”", static_cast<DWORD>(status));
    if (subkeys != 0 || values != 0) return;  // someone else's now
    // A deleted key lives on until its last handle is closed, so this one is closed before the
    // deletion.
    key.Reset();
    status = RegDeleteKeyW(root, subkey.c_str());
    if (status != ERROR_SUCCESS && !Gone(static_cast<DWORD>(status))) {
      Fail("无法删除注册表键“" + KeyText(entry) + "”", static_cast<DWORD>(status));
    }
  }

  // Type and bytes go back just as they were recorded, with no conversion. Empty data is passed as
  // null with size 0, and an empty name writes the key's default value.
  LSTATUS Write(HKEY key, const format::TUndoValue& value) {
    const std::wstring name = wintext::ToWide(value.Name);
    return RegSetValueExW(key, name.c_str(), 0, value.Type, value.Data.empty() ? nullptr : value.Data.data(),
                          static_cast<DWORD>(value.Data.size()));
  }

  // Puts back or deletes a single value; the entry must hold at least one, and the first is used.
  void Value(const TUndoEntry& entry, bool set) {
    const HKEY root = RootKeyByName(entry.Root);
    const format::TUndoValue& value = entry.Values.at(0);
    const std::string item = KeyText(entry) + "\\" + (value.Name.empty() ? "@" : value.Name);
    UniqueRegKey key;
    LSTATUS status;
    if (set) {
      // Opens the key or makes it anew, so an old value comes back even if its key has been
      // deleted meanwhile.
      status = RegCreateKeyExW(root, wintext::ToWide(entry.Subkey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                               key.Receive(), nullptr);
      if (status == ERROR_SUCCESS) status = Write(key.Get(), value);
    } else {
      // Opened, not created: taking a value away must not leave a new key behind. A missing key or
      // value means there is nothing to do.
      status = RegOpenKeyExW(root, wintext::ToWide(entry.Subkey).c_str(), 0, KEY_SET_VALUE, key.Receive());
      if (Gone(static_cast<DWORD>(status))) return;
      if (status == ERROR_SUCCESS) status = RegDeleteValueW(key.Get(), wintext::ToWide(value.Name).c_str());
      if (Gone(static_cast<DWORD>(status))) return;
    }
    if (status != ERROR_SUCCESS) Fail("无法恢复注册表值“" + item + "”", static_cast<DWORD>(status));
  }

  // The names are gathered before KeyValues deletes anything, because a deletion during the
  // enumeration would shift the indexes and skip values.
  static std::vector<std::wstring> ValueNames(HKEY key) {
    std::vector<std::wstring> names;
    DWORD longest = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
      return names;
    }
    // The length Windows reports leaves out the closing null, which the enumeration needs room
    // for: a longest name of 7 characters takes a buffer of 8.
    std::wstring name(longest + 1, L'\0');
    for (DWORD index = 0;; ++index) {
      // Set anew in each round, since the call replaces the buffer size with the length of the
      // name it found.
      DWORD length = static_cast<DWORD>(name.size());
      const LSTATUS status = RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (status != ERROR_SUCCESS) break;
      names.emplace_back(name.data(), length);
    }
    return names;
  }

  // Makes the key's values what the record says: values it does not list are deleted, the listed
  // ones written. A key that did not exist before the run is then deleted as well. Unlike
  // RemoveKey, this does not spare values that others have added.
  void KeyValues(const TUndoEntry& entry) {
    const HKEY root = RootKeyByName(entry.Root);
    const std::wstring subkey = wintext::ToWide(entry.Subkey);
    UniqueRegKey key;
    LSTATUS status;
    if (entry.Existed) {
      status = RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                               key.Receive(), nullptr);
    } else {
      status = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive());
      if (Gone(static_cast<DWORD>(status))) return;
    }
    if (status != ERROR_SUCCESS) return Fail("无法恢复注册表键“" + KeyText(entry) + "”", static_cast<DWORD>(status));
    for (const std::wstring& name : ValueNames(key.Get())) {
      const std::string gbk = wintext::ToGbk(name);
      // Registry names ignore case, so a value whose name now differs only in case is the recorded
      // one and stays to be overwritten.
      const bool kept = std::any_of(entry.Values.begin(), entry.Values.end(), [&](const format::TUndoValue& value) {
        return gbk::EqualsIgnoreAsciiCase(value.Name, gbk);
      });
      // Deleted by the name as Windows gave it, not by its GBK form, which may not hold every
      // character.
      if (!kept) RegDeleteValueW(key.Get(), name.c_str());
    }
    for (const format::TUndoValue& value : entry.Values) {
      status = Write(key.Get(), value);
      if (status != ERROR_SUCCESS) Fail("无法恢复注册表值“" + KeyText(entry) + "\\" + value.Name + "”", static_cast<DWORD>(status));
    }
    if (entry.Existed) return;
    // Closed first so that the deletion takes effect at once and is not put off until the handle
    // goes.
    key.Reset();
    status = RegDeleteKeyW(root, subkey.c_str());
    // A subkey someone else made keeps the key.
    if (status != ERROR_SUCCESS && !Gone(static_cast<DWORD>(status)) && status != ERROR_ACCESS_DENIED) {
      Fail("无法删除注册表键“" + KeyText(entry) + "”", static_cast<DWORD>(status));
    }
  }

  // Empty when no program is to be spared; then every step is carried out.
  const std::string runningProgram_;
};

// The record, held while it is checked and read so that nobody changes it meanwhile.
enum class TRead { Read, Missing, Busy, Failed };

// Access is checked through the open handle before a byte is read. On Read, `file` stays open and
// the caller decides when to let go of it; `problem` is filled only for Failed.
TRead ReadRecord(const std::string& path, UniqueHandle& file, format::Bytes& bytes, std::string& problem) {
  // Others may still read, but not write, delete or rename the record while this handle is open. A
  // program that already has it open for writing makes the call fail with a sharing violation,
  // which is reported as Busy.
  file.Reset(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    if (Gone(error)) return TRead::Missing;
    if (error == ERROR_SHARING_VIOLATION) return TRead::Busy;
    problem = "无法读取：" + SystemErrorText(error);
    return TRead::Failed;
  }
  if (const auto untrusted = WhoMayChange(path, file.Get(), trust::TUse::Read)) {
    problem = "不可信：" + TrustProblemText(*untrusted);
    return TRead::Failed;
  }
  // The size limit keeps a huge file from being read into memory.
  const TWholeFileRead read = ReadWholeFile(file.Get(), format::kMaxUndoRecordSize, bytes);
  if (read.Result == TWholeFileRead::TResult::TooLarge) {
    problem = "文件有 " + std::to_string(read.Size) + " 字节，不是撤销记录";
    return TRead::Failed;
  }
  if (read.Result == TWholeFileRead::TResult::Failed) {
    problem = "无法读取：" + SystemErrorText(read.Error);
    return TRead::Failed;
  }
  return TRead::Read;
}

}  // namespace

std::string UndoRecordFolder() {
  // Read from the registry where Windows keeps it, rather than asked of shell32: loading that
  // brings the window and COM libraries into a run that shows nothing.
  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } places[] = {
      {L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", L"ProgramData"},  // Windows Vista on
      {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Common AppData"},
  };
  // The first place that gives a usable folder wins; whatever fails in one leads on to the next.
  for (const auto& place : places) {
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, place.key, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) continue;
    wchar_t value[MAX_PATH] = {};
    // The registry need not store a closing null. Keeping the last element back, 518 of 520 bytes
    // for a MAX_PATH of 260, leaves the zero it was initialised with as the end of the text.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key.Get(), place.value, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      continue;
    }
    wchar_t expanded[MAX_PATH] = {};
    // The result counts the closing null, and is larger than the buffer when the text did not fit.
    const DWORD length = ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
    if (length == 0 || length > MAX_PATH || expanded[0] == L'\0') continue;
    std::string gbk;
    // A folder GBK cannot name exactly is no place to find a record again.
    if (!wintext::ToGbkExact(expanded, gbk)) continue;
    if (EndsWithBackslash(gbk)) gbk.pop_back();
    return JoinPath(gbk, kFolderName);
  }
  return std::string();
}

std::string UndoRecordPath(const std::string& folder, const std::string& uninstallKey) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : uninstallKey) {
    // Unsigned, because a GBK byte above 0x7F may be negative as a char and would then index
    // outside kDigits.
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       byte == '-' || byte == '_' || byte == '.' || byte == '{' || byte == '}';
    if (plain) {
      name += c;
    } else {
      // "My App" becomes "My%20App". A backslash becomes "%5C", so a key cannot lead out of the
      // folder, and "%" itself becomes "%25", so an escape cannot be confused with plain text.
      name += '%';
      name += kDigits[byte >> 4];
      name += kDigits[byte & 0xF];
    }
  }
  // A name Windows could not hold is cut; the head tells the products apart.
  if (name.size() > 200) name.resize(200);
  // An empty key gives "_.undo", and "a." gives "a._.undo".
  if (name.empty() || name.back() == '.') name += '_';
  return JoinPath(folder, name + ".undo");
}

// Tries a plain deletion, then one with the attributes cleared, then a deletion at the next start.
// The last also counts as success, so a replay can be Finished while the file is still there until
// then.
std::optional<std::string> DeleteKeptFile(const std::string& path) {
  const std::wstring wide = wintext::ToWide(path);
  if (DeleteFileW(wide.c_str()) || Gone(GetLastError())) return std::nullopt;
  // A kept file is the old file itself: it may be read-only.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(wide.c_str()) || Gone(GetLastError())) return std::nullopt;
  // Kept before MoveFileExW can overwrite it: the message tells why the deletion failed, not why
  // the postponement did.
  const DWORD error = GetLastError();
  // The old program may still run from it: it goes once Windows starts again.
  if (MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return std::nullopt;
  return "无法删除“" + path + "”：" + SystemErrorText(error);
}

TUndoOutcome ReplayUndoBytes(const std::vector<std::uint8_t>& bytes, const std::string& uninstallKey,
                             const std::string& runningProgram) {
  TUndoOutcome outcome;
  format::TUndoRecord record;
  try {
    record = format::ReadUndoRecord(format::ByteView(bytes));
  } catch (const format::FormatError& error) {
    outcome.Result = TUndoOutcome::TResult::Refused;
    outcome.Refusal = std::string("已损坏：") + error.what();
    return outcome;
  }
  // The first entry is the head, which says whose record this is; front() needs a list that is not
  // empty.
  if (!record.Entries.empty()) {
    const TUndoEntry& head = record.Entries.front();
    outcome.ProductName = head.ProductName;
    if (!gbk::EqualsIgnoreAsciiCase(head.UninstallKey, uninstallKey)) {
      outcome.Result = TUndoOutcome::TResult::Refused;
      outcome.Refusal = "它属于另一个产品（卸载键“" + head.UninstallKey + "”）";
      return outcome;
    }
    // 8 in a 64-bit program and 4 in a 32-bit one, so a record holding 4 is refused by a 64-bit
    // program.
    if (head.PointerSize != sizeof(void*)) {
      outcome.Result = TUndoOutcome::TResult::Refused;
      outcome.Refusal = std::string("它是") + (head.PointerSize == 4 ? "32" : "64") + " 位的安装程序写的，只有它能恢复";
      return outcome;
    }
  }
  for (const TUndoEntry& entry : record.Entries) {
    if (entry.Kind == format::undo_kind::kIrreversible) outcome.Irreversible.push_back(entry.Path);
  }
  // Set only after the refusals above, so a refused outcome has Committed false whatever the
  // record says.
  outcome.Committed = record.Committed;
  TReplay replay(runningProgram);
  for (const TUndoStep& step : format::PlanUndo(record)) replay.Run(step);
  outcome.Problems = std::move(replay.Problems);
  if (!outcome.Problems.empty()) {
    outcome.Result = TUndoOutcome::TResult::Incomplete;
  } else {
    outcome.Result = record.Committed ? TUndoOutcome::TResult::Finished : TUndoOutcome::TResult::RolledBack;
  }
  return outcome;
}

// The caller must have closed its own handle first: one opened without delete sharing, as in
// ReadRecord, would make the deletion fail.
bool DeleteUndoRecord(const std::string& path, TUndoOutcome& outcome) {
  const std::wstring widePath = wintext::ToWide(path);
  SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!DeleteFileW(widePath.c_str()) && !Gone(GetLastError())) {
    outcome.Problems.push_back("无法删除撤销记录“" + path + "”：" + SystemErrorText(GetLastError()));
    outcome.Result = TUndoOutcome::TResult::Incomplete;
    return false;
  }
  std::string folder = ExtractFilePath(path);
  if (EndsWithBackslash(folder)) folder.pop_back();
  // Fails, and may fail, while records of other products are still in the folder. A record kept
  // anywhere else leaves its folder alone.
  if (gbk::EqualsIgnoreAsciiCase(folder, UndoRecordFolder())) RemoveDirectoryW(wintext::ToWide(folder).c_str());
  return true;
}

TUndoOutcome ReplayUndoRecord(const std::string& path, const std::string& uninstallKey,
                              const std::string& runningProgram) {
  TUndoOutcome outcome;
  UniqueHandle file;
  format::Bytes bytes;
  std::string problem;
  switch (ReadRecord(path, file, bytes, problem)) {
    case TRead::Missing:
      // The outcome is still as it was created, which means NoRecord.
      return outcome;
    case TRead::Busy:
      outcome.Result = TUndoOutcome::TResult::Busy;
      return outcome;
    case TRead::Failed:
      outcome.Result = TUndoOutcome::TResult::Refused;
      outcome.Refusal = problem;
      return outcome;
    case TRead::Read:
      break;
  }
  // Held while it is replayed: nobody changes it meanwhile.
  outcome = ReplayUndoBytes(bytes, uninstallKey, runningProgram);
  // After a failed step or a refusal the record must stay: it is what another try would work from.
  if (outcome.Result != TUndoOutcome::TResult::RolledBack && outcome.Result != TUndoOutcome::TResult::Finished) {
    return outcome;
  }
  // ReadRecord's handle does not share deletion, so the record could not be deleted while it is
  // open.
  file.Reset();
  DeleteUndoRecord(path, outcome);
  return outcome;
}

const char* UndoOutcomeWord(const TUndoOutcome& outcome) {
  using R = TUndoOutcome::TResult;
  switch (outcome.Result) {
    case R::NoRecord: return "";
    case R::RolledBack: return "rolled-back";
    case R::Finished: return "finished";
    case R::Incomplete: return "incomplete";
    case R::Refused: return "refused";
    case R::Busy: return "busy";
  }
  return "";
}

std::string UndoOutcomeText(const TUndoOutcome& outcome, const std::string& path) {
  using R = TUndoOutcome::TResult;
  std::string text;
  switch (outcome.Result) {
    case R::NoRecord:
      return std::string();
    case R::RolledBack:
      text = "已撤销未完成的安装所做的更改";
      break;
    case R::Finished:
      text = "已删除上次完成的安装为撤销而保留的文件";
      break;
    case R::Incomplete:
      // The same failures weigh differently: after a completed run old files are left over, after
      // an unfinished one the machine is still partly changed.
      text = outcome.Committed ? "上次完成的安装为撤销而保留的文件未能全部删除（撤销记录“" + path + "”保留，以便再试）："
                               : "未能完全撤销未完成的安装所做的更改（撤销记录“" + path + "”保留，以便再试）：";
      for (const std::string& problem : outcome.Problems) text += "\r\n" + problem;
      break;
    case R::Refused:
      text = "撤销记录“" + path + "”没有使用：" + outcome.Refusal;
      break;
    case R::Busy:
      text = "撤销记录“" + path + "”正被另一个程序使用：本产品的另一个安装程序可能正在运行";
      break;
  }
  // Applies to a full success as well. A refused or busy record adds nothing here, because the
  // list is filled only once the record has been accepted.
  if (!outcome.Irreversible.empty()) {
    text += "\r\n以下操作无法撤销：";
    for (const std::string& item : outcome.Irreversible) text += "\r\n" + item;
  }
  return text;
}

}  // namespace win32
