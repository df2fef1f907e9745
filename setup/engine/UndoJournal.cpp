/*
 * Builds the undo record of an install run and, at the end of the run, either replays it or
 * commits it. The constructor opens the file and writes the magic and a head entry; later calls
 * build entries and append them through Write, which must return before the caller makes its
 * change. Old file contents are kept beside the originals, and their names are gathered in
 * FKeptFiles for Commit, while a rollback works from the bytes of the record alone. Sets of seen
 * files, keys and values stop the run's own changes from being noted as the earlier state.
 */
#include "engine/UndoJournal.h"

#include <sddl.h>

#include <vector>

#include "engine/RunLog.h"
#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "engine/WorkFolder.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/RegistryRoots.h"
#include "win32/WriteTrust.h"

namespace {

// The protected folder's rights (WorkFolder.h), for the undo folder and the record: what it
// holds names the machine's files and keeps old registry data, which is nobody else's business.
class TProtectedSecurity {
 public:
  TProtectedSecurity() {
    ConvertStringSecurityDescriptorToSecurityDescriptorW(ProtectedAclForThisProcess().c_str(), SDDL_REVISION_1,
                                                         descriptor_.Receive(), nullptr);
    // The structure only points at the descriptor that descriptor_ owns, so this object must
    // outlive the create call that uses it. FALSE keeps child processes from inheriting the
    // handle.
    attributes_ = {sizeof attributes_, descriptor_.Get(), FALSE};
  }
  SECURITY_ATTRIBUTES* Attributes() { return descriptor_.Get() != nullptr ? &attributes_ : nullptr; }

 private:
  LocalMemory<PSECURITY_DESCRIPTOR> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

// Joins the two halves into one count: high 1 and low 2 give 0x100000002. The cast comes before
// the shift because a 32-bit value cannot be shifted by 32.
std::uint64_t FileTimeValue(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Windows reports a missing file and a missing parent folder with different codes; both mean that
// there is nothing at the path.
bool Gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A new record at `path` that only this run can reach and that nobody else could have made
// beforehand; otherwise the reason in `problem` and an invalid handle.
UniqueHandle CreateRecord(const std::string& path, std::string& problem) {
  TProtectedSecurity security;
  // Not shared: a second setup of the same product finds it taken and stops before it changes
  // anything; GENERIC_READ lets this run read it back for its own rollback.
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0,
                                security.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  // CREATE_NEW fails on an existing file instead of opening it, so a record left by an earlier run
  // is neither truncated nor appended to.
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    problem = error == ERROR_FILE_EXISTS ? std::string("那里已有一个无法使用的撤销记录") : SystemErrorText(error);
    return UniqueHandle();
  }
  if (const auto untrusted = win32::WhoMayChange(path, file.Get(), trust::TUse::Read)) {
    problem = win32::TrustProblemText(*untrusted);
    // The handle was opened without sharing, so it has to be closed before the file can be deleted
    // by name. The reset also makes the returned handle invalid, which is how the caller sees the
    // refusal.
    file.Reset();
    DeleteFileGbk(path);
  }
  return file;
}

void CopyAccessList(const std::wstring& from, const std::wstring& to) {
  constexpr SECURITY_INFORMATION kWhat = DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  // The first call passes no buffer and is expected to fail; it is made for the size it reports.
  // The access list is copied as a best effort: a failure here does not stop the run.
  GetFileSecurityW(from.c_str(), kWhat, nullptr, 0, &size);
  if (size == 0) return;
  std::vector<BYTE> descriptor(size);
  if (!GetFileSecurityW(from.c_str(), kWhat, descriptor.data(), size, &size)) return;
  // The descriptor carries whether the list is protected (nothing taken over from the folder).
  SetFileSecurityW(to.c_str(), kWhat, descriptor.data());
}

bool ReadBack(HANDLE file, format::Bytes& bytes) {
  LARGE_INTEGER size{};
  LARGE_INTEGER start{};
  // The entries written so far have left the file pointer at the end, so it is moved back to the
  // start before reading.
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    // Reads at most 1 MiB at a time, which also keeps the count within a DWORD: 2.5 MiB arrives as
    // 1, 1 and 0.5. A read of zero bytes before the expected size counts as a failure, since the
    // loop would otherwise not end.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!ReadFile(file, bytes.data() + done, want, &read, nullptr) || read == 0) return false;
    done += read;
  }
  return true;
}

}  // namespace

TUndoJournal::TUndoJournal(const std::string& uninstallKey, const std::string& productName,
                           const std::string& fallbackFolder)
    : FUninstallKey(uninstallKey) {
  // This text stands when no undo folder is named; the failures further down replace it with their
  // own reason.
  std::string problem = "Windows 没有提供所有用户的应用程序数据文件夹";
  const std::string folder = win32::UndoRecordFolder();
  if (!folder.empty()) {
    TProtectedSecurity security;
    const bool made = CreateDirectoryW(wintext::ToWide(folder).c_str(), security.Attributes()) ||
                      GetLastError() == ERROR_ALREADY_EXISTS;
    FPath = win32::UndoRecordPath(folder, uninstallKey);
    if (made) {
      FFile = CreateRecord(FPath, problem);
    } else {
      problem = "无法创建文件夹“" + folder + "”：" + SystemErrorText(GetLastError());
    }
    // Set before the fallback is tried, so a record in the work folder leaves it false even though
    // that record is usable for this run.
    FFindable = FFile.Valid();
  }
  if (!FFile.Valid()) {
    // Still a rollback when the run fails; only a kill cannot be undone from here.
    runlog::Step("undo", folder, "", "撤销记录不能保存在“" + folder + "”（" + problem + "）：安装失败时仍会撤销，但安装程序被强行结束时不能");
    // The name is appended directly, so `fallbackFolder` must end with a backslash.
    FPath = fallbackFolder + "run.undo";
    FFile = CreateRecord(FPath, problem);
    if (!FFile.Valid()) throw SetupError("无法创建撤销记录“" + FPath + "”：" + problem);
  }
  const format::Bytes magic = format::UndoRecordMagic();
  DWORD written = 0;
  if (!WriteFile(FFile.Get(), magic.data(), static_cast<DWORD>(magic.size()), &written, nullptr) ||
      written != magic.size()) {
    throw SetupError("无法写入撤销记录“" + FPath + "”：" + SystemErrorText(GetLastError()));
  }
  // The magic is written outside Write, so its size is counted here; Write adds the size of each
  // entry after it.
  FRecordBytes = magic.size();
  format::TUndoEntry head;
  head.Kind = format::undo_kind::kHead;
  head.UninstallKey = uninstallKey;
  head.ProductName = productName;
  // The pointer size of the running setup: 4 in a 32-bit build, 8 in a 64-bit one.
  head.PointerSize = static_cast<std::uint8_t>(sizeof(void*));
  Write(head);
}

// Appends at the current file position and counts the bytes only after a full write. It also
// throws once Commit or Replay has closed the handle, so no change can be noted after the run has
// ended.
void TUndoJournal::Write(const format::TUndoEntry& entry) {
  const format::Bytes bytes = format::WriteUndoEntry(entry);
  DWORD written = 0;
  // One write per entry: a run killed during it leaves the entry short, and the reader ends there.
  if (!FFile.Valid() || !WriteFile(FFile.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw SetupError("无法写入撤销记录“" + FPath + "”：" + SystemErrorText(GetLastError()));
  }
  FRecordBytes += bytes.size();
}

std::string TUndoJournal::Summary() const {
  return "撤销记录 " + std::to_string(FRecordBytes) + " 字节；保留的原文件：" + std::to_string(FLinkedFiles) +
         " 个作为第二个名称（不占磁盘空间），" + std::to_string(FCopiedFiles) + " 个副本（" + std::to_string(FCopiedBytes) +
         " 字节）";
}

// Folds ASCII letters before the lookup, so C:\App\a.txt and c:\app\A.TXT count as one path, as
// they do for Windows.
bool TUndoJournal::First(std::set<std::string>& seen, const std::string& key) {
  return seen.insert(gbk::ToAsciiUpper(key)).second;
}

std::string TUndoJournal::BackupName(const std::string& path) {
  static const char kDigits[] = "0123456789abcdef";
  const std::uint64_t random = RandomNumber();
  std::string number;
  // Takes four bits at a time from the top, leading zeros included, so the number has 16 digits
  // whatever its value: 0x1f becomes 000000000000001f.
  for (int shift = 60; shift >= 0; shift -= 4) number += kDigits[(random >> shift) & 0xF];
  // The backup stays in the file's own folder because a hard link cannot cross volumes.
  return ExtractFilePath(path) + "kv_undo_" + number + ".tmp";
}

TUndoJournal::TState TUndoJournal::StateOf(const std::string& path) {
  TState state;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wintext::ToWide(path).c_str(), GetFileExInfoStandard, &data)) return state;
  state.Exists = true;
  state.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  state.Times = {data.dwFileAttributes, FileTimeValue(data.ftCreationTime), FileTimeValue(data.ftLastAccessTime),
                 FileTimeValue(data.ftLastWriteTime)};
  return state;
}

void TUndoJournal::FileRecord(const std::string& path, const std::string& temporary, format::TFileUndo undo,
                              const std::string& backup, const format::TUndoTimes& before) {
  format::TUndoEntry entry;
  entry.Kind = format::undo_kind::kFile;
  entry.Path = path;
  entry.Temporary = temporary;
  entry.FileUndo = undo;
  // The backup name and earlier times are stored for RestoreBackup alone; with another kind,
  // whatever the caller passes for them is ignored.
  if (undo == format::TFileUndo::RestoreBackup) {
    entry.Backup = backup;
    entry.Times = before;
  }
  Write(entry);
}

bool TUndoJournal::KeepOldFile(const std::string& path, const std::string& backup, TKeep keep) {
  const std::wstring from = wintext::ToWide(path);
  const std::wstring to = wintext::ToWide(backup);
  // A second name of the same file costs nothing and keeps everything of it; a copy where the file
  // system has no such names (FAT, some shares).
  if (keep == TKeep::SecondName && CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) {
    ++FLinkedFiles;
    // A path cannot contain a zero byte, so it separates the names without ambiguity.
    FKeptFiles += backup;
    FKeptFiles += '\0';
    return true;
  }
  // For SecondName this is the reason the hard link failed, read before another call can replace
  // it. For Copy no link was tried, and ERROR_SUCCESS lets the code go on to the copy.
  DWORD error = keep == TKeep::SecondName ? GetLastError() : ERROR_SUCCESS;
  if (Gone(error)) return false;
  // TRUE makes the copy fail rather than overwrite a file that already has the backup name.
  if (CopyFileW(from.c_str(), to.c_str(), TRUE)) {
    // A copy gets its folder's rights; the file it may come back as keeps its own (the
    // uninstaller's lets only the administrators and the system change it).
    CopyAccessList(from, to);
    ++FCopiedFiles;
    FKeptFiles += backup;
    FKeptFiles += '\0';
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The size is read only for the log summary, so failing to get it does not fail the backup.
    if (GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &data)) {
      FCopiedBytes += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return true;
  }
  error = GetLastError();
  if (Gone(error)) return false;
  throw SetupError("无法保留文件“" + path + "”的原有内容（以便安装失败时恢复它）：" + SystemErrorText(error));
}

void TUndoJournal::FileWillChange(const std::string& path, TKeep keep) {
  // On a second call the path may already hold the run's own file, and keeping that would put it
  // in place of the original.
  if (!First(FChangedFiles, path)) return;
  const TState state = StateOf(path);
  if (state.Exists && state.Folder) return;  // a folder is never replaced by a file
  if (!state.Exists) {
    FileRecord(path, "", format::TFileUndo::DeleteFile, "", {});
    return;
  }
  const std::string backup = BackupName(path);
  // The entry goes first so that a run killed between the two steps leaves no backup that the
  // record does not name.
  FileRecord(path, "", format::TFileUndo::RestoreBackup, backup, state.Times);
  // The file disappeared after StateOf saw it, so a further entry notes that whatever the run
  // creates there is to be deleted.
  if (!KeepOldFile(path, backup, keep)) FileRecord(path, "", format::TFileUndo::DeleteFile, "", {});
}

// The caller supplies the earlier state and must have read it before changing anything. Repeated
// calls for one path are not filtered; each adds an entry.
void TUndoJournal::StateWillChange(const std::string& path, const format::TUndoTimes& before) {
  format::TUndoEntry entry;
  entry.Kind = format::undo_kind::kState;
  entry.Path = path;
  entry.Times = before;
  Write(entry);
}

// Writes the entry without looking at the disk, so the caller must call it only for a folder that
// is missing.
void TUndoJournal::FolderWillBeCreated(const std::string& path) {
  format::TUndoEntry entry;
  entry.Kind = format::undo_kind::kFolder;
  entry.Path = path;
  Write(entry);
}

void TUndoJournal::KeyWillBeCreated(const std::string& rootName, const std::string& subkey) {
  if (!First(FKnownKeys, rootName + "\\" + subkey)) return;
  const HKEY root = win32::RootKeyByName(rootName);
  const TStringList pieces = SplitText(subkey, "\\");
  // The innermost level that exists already (one this process may not open exists too); the ones
  // below it are the run's.
  std::size_t existing = pieces.size();
  // Walks from the full key outwards. For A\B\C where only A exists, `existing` goes from 3 to 1,
  // and the loop below notes A\B and then A\B\C. When the whole key exists, nothing is noted.
  while (existing > 0) {
    TStringList levels(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(existing));
    UniqueRegKey key;
    const LSTATUS status =
        RegOpenKeyExW(root, wintext::ToWide(JoinPathList(levels)).c_str(), 0, KEY_QUERY_VALUE, key.Receive());
    if (status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND) break;
    --existing;
  }
  // Parents come before children because the replay starts with the last entry, and a key can then
  // be removed before the one that contains it.
  for (std::size_t level = existing + 1; level <= pieces.size(); ++level) {
    format::TUndoEntry entry;
    entry.Kind = format::undo_kind::kKey;
    entry.Root = rootName;
    entry.Subkey = JoinPathList(TStringList(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(level)));
    Write(entry);
  }
}

void TUndoJournal::ValueWillChange(const std::string& rootName, const std::string& subkey, const std::string& name) {
  // Value names may contain backslashes, so a zero byte divides key from name: value B\C of key A
  // stays distinct from value C of key A\B.
  if (!First(FChangedValues, rootName + "\\" + subkey + std::string(1, '\0') + name)) return;
  format::TUndoEntry entry;
  entry.Kind = format::undo_kind::kValue;
  entry.Root = rootName;
  entry.Subkey = subkey;
  // Starts as a value with no type or data; Existed and the real contents are filled in only after
  // both queries succeed.
  entry.Values.push_back({name, 0, {}});
  UniqueRegKey key;
  if (RegOpenKeyExW(win32::RootKeyByName(rootName), wintext::ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE,
                    key.Receive()) == ERROR_SUCCESS) {
    const std::wstring wideName = wintext::ToWide(name);
    DWORD type = 0;
    DWORD size = 0;
    // Asks for the size alone, so that the buffer can be made to fit before the data is read.
    if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      format::Bytes data(size);
      if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
        // The second query reports the bytes it really delivered, which may be fewer than the size
        // announced before.
        data.resize(size);
        entry.Existed = true;
        entry.Values[0].Type = type;
        entry.Values[0].Data = std::move(data);
      }
    }
  }
  Write(entry);
}

// Saves the key as a whole in one entry, so values the run adds later can be told from those that
// were there. A key that does not open gives an entry without values.
void TUndoJournal::KeyValuesWillChange(const std::string& rootName, const std::string& subkey) {
  format::TUndoEntry entry;
  entry.Kind = format::undo_kind::kKeyValues;
  entry.Root = rootName;
  entry.Subkey = subkey;
  UniqueRegKey key;
  if (RegOpenKeyExW(win32::RootKeyByName(rootName), wintext::ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE,
                    key.Receive()) == ERROR_SUCCESS) {
    entry.Existed = true;
    DWORD longestName = 0;
    DWORD longestData = 0;
    RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                     &longestData, nullptr, nullptr);
    // The reported length leaves out the terminating zero that RegEnumValueW writes, so a longest
    // name of 11 characters needs room for 12.
    std::wstring name(longestName + 1, L'\0');
    format::Bytes data(longestData);
    for (DWORD index = 0;; ++index) {
      // Both sizes are input and output: each call replaces them with the lengths of the value it
      // read. They are set back to the full buffers every round, or a short value would leave too
      // little room for a longer one.
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD dataSize = static_cast<DWORD>(data.size());
      DWORD type = 0;
      const LSTATUS status =
          RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
      if (status != ERROR_SUCCESS) break;
      // Only the reported lengths are taken, because the shared buffers may still hold the tail of
      // an earlier, longer value.
      entry.Values.push_back({wintext::ToGbk(std::wstring(name.data(), nameLength)), type,
                              format::Bytes(data.begin(), data.begin() + dataSize)});
    }
  }
  Write(entry);
}

void TUndoJournal::Irreversible(const std::string& text) {
  format::TUndoEntry entry;
  entry.Kind = format::undo_kind::kIrreversible;
  // The description travels in the Path field; this kind of entry names no file.
  entry.Path = text;
  Write(entry);
}

win32::TUndoOutcome TUndoJournal::Replay() {
  win32::TUndoOutcome outcome;
  format::Bytes bytes;
  if (!FFile.Valid() || !ReadBack(FFile.Get(), bytes)) {
    outcome.Result = win32::TUndoOutcome::TResult::Incomplete;
    outcome.Problems.push_back("无法读取撤销记录“" + FPath + "”：" + SystemErrorText(GetLastError()));
    return outcome;
  }
  outcome = win32::ReplayUndoBytes(bytes, FUninstallKey);
  // The record is open without sharing, so it must be closed before it can be deleted.
  FFile.Reset();
  // With another result the record stays on disk, still holding what a later start needs.
  if (outcome.Result == win32::TUndoOutcome::TResult::RolledBack ||
      outcome.Result == win32::TUndoOutcome::TResult::Finished) {
    win32::DeleteUndoRecord(FPath, outcome);
  }
  return outcome;
}

win32::TUndoOutcome TUndoJournal::Commit() {
  try {
    format::TUndoEntry commit;
    commit.Kind = format::undo_kind::kCommit;
    // The commit comes before the backups are deleted: until it is written, a rollback may still
    // need them.
    Write(commit);
  } catch (const SetupError& error) {
    // Without its commit the record would roll back a complete installation at the next start.
    win32::TUndoOutcome outcome;
    outcome.Result = win32::TUndoOutcome::TResult::Incomplete;
    outcome.Problems.push_back(error.what());
    FFile.Reset();
    const std::wstring path = wintext::ToWide(FPath);
    if (!DeleteFileW(path.c_str())) outcome.Problems.push_back("撤销记录“" + FPath + "”无法删除");
    return outcome;
  }
  win32::TUndoOutcome outcome;
  outcome.Committed = true;
  // Steps from zero byte to zero byte. With two one-letter names the text is 4 bytes long: start
  // goes 0, 2, 4 and the loop ends. A name that cannot be deleted is reported and the rest are
  // still tried.
  for (std::size_t start = 0; start < FKeptFiles.size();) {
    const std::size_t end = FKeptFiles.find('\0', start);
    if (const auto problem = win32::DeleteKeptFile(FKeptFiles.substr(start, end - start))) {
      outcome.Problems.push_back(*problem);
    }
    start = end + 1;
  }
  FKeptFiles.clear();
  FFile.Reset();
  if (!outcome.Problems.empty()) {
    // The record, committed, stays: the next start deletes what is left.
    outcome.Result = win32::TUndoOutcome::TResult::Incomplete;
    return outcome;
  }
  outcome.Result = win32::TUndoOutcome::TResult::Finished;
  win32::DeleteUndoRecord(FPath, outcome);
  return outcome;
}

win32::TUndoOutcome TUndoJournal::RollBack() { return Replay(); }
