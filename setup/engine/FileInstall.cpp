// Installing one packaged file: streamed through a temporary file beside its destination, which
// then replaces the destination in one step.
#include <windows.h>

#include <functional>
#include <utility>

#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "format/FormatError.h"
#include "format/PackageLayout.h"
#include "settings/InstallPaths.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

// The temporary file of one install: removed unless it took the destination's name, so that an
// error or a cancelled disc prompt leaves nothing half-written beside the destination.
class TemporaryFile {
 public:
  explicit TemporaryFile(OutputFile file) : file_(std::move(file)) {}
  ~TemporaryFile() {
    if (replaced_) return;
    file_.Close();
    DeleteFileGbk(file_.Path());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  OutputFile& File() { return file_; }
  // Gives the file the destination's name, replacing an existing file in one step; ERROR_SUCCESS
  // or the Windows error (the destination then keeps what it was).
  DWORD ReplaceDestination(const std::string& destination) {
    const DWORD error = file_.ReplaceFile(destination);
    replaced_ = error == ERROR_SUCCESS;
    return error;
  }

 private:
  OutputFile file_;
  bool replaced_ = false;
};

// Files whose attributes and date FinishFiles must set in its own order, after the program it
// starts or registers has run (it might rewrite its file), or never (a registry script).
constexpr std::uint16_t kFinishedLate =
    format::CFF_REGSERVER | format::CFF_SELFINSTALL | format::CFF_EXECUTE | format::CFF_REGFILE;

// Whether the destination exists as a file that cannot be opened for reading with exclusive
// sharing: FileExists and FileInUse in one open when the file is free or missing.
bool ExistingFileInUse(const std::string& path) {
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Valid()) return false;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  // A folder cannot be opened this way either, and is no file in use.
  return FileExists(path);
}

}  // namespace

bool TInstallWizard::FileInUse(const std::string& path) {
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return !file.Valid();
}

TInstallWizard::TFileResult TInstallWizard::InstallFile(const TCOMPILE_FILE_DATA& file,
                                                        std::unique_ptr<format::ByteSource>& source,
                                                        const TPlannedRecord& planned,
                                                        const TDestinationState& before) {
  const std::string& destination = file.FileName;
  const std::string folder = ExtractFilePath(destination);
  std::string folderWithoutSlash = folder;
  if (EndsWithBackslash(folderWithoutSlash)) folderWithoutSlash.pop_back();
  // An earlier record of the same destination let go of it: this one replaces it.
  FWrittenFiles.erase(destination);

  // A folder this run made holds only what the run put there, which it no longer holds open: no
  // file in it is in use, unless another program made one meanwhile, and then taking its name
  // below fails and says so. The look is a walk of the path and of the folder for Wine.
  if (!FUnsLib->MadeFolder(folderWithoutSlash) && ExistingFileInUse(destination)) {
    ShowInfo("\"" + destination + "\"文件被其它的程序占用，请退出相应程序后，点击确定按钮再试！");
    if (ExistingFileInUse(destination)) {
      ShowInfo("\"" + destination + "\"文件被其它的程序占用，安装程序将跳过此文件，进行后续的安装。");
      FProgressDone += file.FileSize;
      ++FSkippedFiles;
      runlog::Step("file", destination, "skipped", "跳过（文件被其它程序占用）：" + destination);
      return TFileResult::Skipped;
    }
  }

  // Folders are made before the files (CopyFiles), so the folder is tested only when the
  // temporary file cannot be created for want of it.
  std::function<void()> makeFolder;
  if (!folderWithoutSlash.empty()) makeFolder = [&] { FUnsLib->CreateDirs(folderWithoutSlash); };
  // The undo entry names the temporary file before it exists, and what the rollback does with
  // the destination: a new one goes, a replaced one comes back from the name its old content is
  // kept under.
  format::TFileUndo undo = format::TFileUndo::Nothing;
  std::string backup;
  if ((planned.Undo & undo_need::kDeleteCreated) != 0) undo = format::TFileUndo::DeleteFile;
  if ((planned.Undo & undo_need::kRestoreContent) != 0) {
    undo = format::TFileUndo::RestoreBackup;
    backup = TUndoJournal::BackupName(destination);
  }
  std::function<void(const std::string&)> noteTemporary;
  if (FUndo) {
    noteTemporary = [&](const std::string& temporary) {
      FUndo->FileRecord(destination, temporary, undo, backup, before.Times);
    };
  }
  std::unique_ptr<TemporaryFile> created;
  try {
    created = std::make_unique<TemporaryFile>(OutputFile::CreateTemporary(folder, makeFolder, nullptr, noteTemporary));
  } catch (const SetupError& error) {
    throw SetupError("无法安装文件“" + destination + "”。" + error.what());
  }
  TemporaryFile& temporary = *created;
  const std::uint64_t expected = file.FileSize > 0 ? static_cast<std::uint64_t>(file.FileSize) : 0;
  TBlockReading reading;
  reading.DiscMode = FDiscRun;
  reading.Source = source.get();
  reading.OpenVolume = [&source](std::uint32_t number) -> format::ByteSource& {
    source.reset();
    const std::string volume = DiscPath + format::VolumeFileName(number);
    while (!FileExists(volume)) {
      if (!AskConfirm("请确认下一张光盘后，点击“确定”按钮继续后面的安装操作；\r\n点击“取消”按钮安装程序将会自动退出。")) {
        throw NextDiscCancelled();
      }
    }
    source = std::make_unique<FileSource>(volume);
    return *source;
  };
  reading.FirstBlockOnly = true;
  if (format::IsMethod(FTrailer.Method, format::ChunkMethod::Module)) {
    reading.Decoder = [this](format::ByteView payload, const format::PieceSink& sink) {
      DecodedPiece piece = FZipDLL->UnzipBuff(payload.data, static_cast<std::uint32_t>(payload.size), FCodecFile);
      sink(format::ByteView(piece.Data(), piece.Size()));
    };
  }
  // Progress counts the bytes written for each chunk, not the stored ones.
  reading.Progress = [this](std::uint64_t, std::uint64_t writtenBytes) {
    FProgressDone += static_cast<std::int64_t>(writtenBytes);
    if (FOnInstallProgress) FOnInstallProgress(FCurrentFile, FProgressDone, FProgressTotal);
  };
  // A write that fails (a full disk, a share gone) names the temporary file; the user knows the
  // destination. The temporary file goes, the destination keeps what it was.
  reading.ErrorPrefix = "无法安装文件“" + destination + "”。";
  const std::uint64_t written = UnpackFileBlocks(file.FileNo, expected, reading, temporary.File());
  if (written != expected) {
    throw format::FormatError("file " + std::to_string(file.FileNo) + " (" + destination + "): its data holds " +
                              std::to_string(written) + " bytes, the package says " + std::to_string(expected));
  }
  // The old file is kept under its second name only now, when the new one is complete.
  bool kept = false;
  if (FUndo && undo == format::TFileUndo::RestoreBackup) {
    kept = FUndo->KeepOldFile(destination, backup);
    // Gone meanwhile: the new file is then one the run creates.
    if (!kept) FUndo->FileRecord(destination, "", format::TFileUndo::DeleteFile, "", {});
  }
  // A destination that cannot be replaced keeps what it was; the new copy is dropped, the user
  // told, and the run goes on, as for a file in use.
  const DWORD cause = temporary.ReplaceDestination(destination);
  if (cause != ERROR_SUCCESS) {
    // The old file is the destination still: its second name has nothing to keep.
    if (kept) {
      SetFileAttributesW(wintext::ToWide(backup).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileGbk(backup);
    }
    ++FSkippedFiles;
    runlog::Step("file", destination, "skipped", "未能替换（保留原文件）：" + destination + "：" + SystemErrorText(cause));
    ShowInfo("\"" + destination + "\"文件无法替换（" + SystemErrorText(cause) + "），安装程序将跳过此文件，进行后续的安装。");
    return TFileResult::Skipped;
  }
  // A file the run starts, registers or imports stays held from now on, so that what runs is
  // what was written.
  if ((file.Flags & kFinishedLate) != 0) {
    KeepWrittenFile(destination, temporary.File());
    return TFileResult::Installed;
  }
  // The handle still open on the installed file sets what FinishFiles would set by name later,
  // two opens fewer per file; after a move by name the handle is gone and FinishFiles does it.
  FILETIME lastWrite;
  const bool dated = FileTimeFor(file.FileDate, lastWrite);
  const bool finished =
      temporary.File().SetTimeAndAttributes(dated ? &lastWrite : nullptr, FileAttributesFor(file.Flags, false));
  return finished ? TFileResult::InstalledAndFinished : TFileResult::Installed;
}

void TInstallWizard::CreateFolder(const TCOMPILE_FILE_DATA& folder) {
  std::string path = folder.FileName;
  if (EndsWithBackslash(path)) path.pop_back();
  // CreateDirs looks at the innermost level first: an existing folder costs that one test.
  if (!path.empty()) FUnsLib->CreateDirs(path);
}

DWORD TInstallWizard::FileAttributesFor(std::uint16_t flags, bool reset) {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (!reset) {
    if ((flags & format::CFF_READONLY) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if ((flags & format::CFF_HIDDEN) != 0) attributes |= FILE_ATTRIBUTE_HIDDEN;
    // Normal may only stand alone.
    if (attributes != FILE_ATTRIBUTE_NORMAL) attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  }
  return attributes;
}

void TInstallWizard::SetFileAttr(const std::string& path, std::uint16_t flags, bool reset) {
  std::string target = path;
  if (target.size() > 3 && EndsWithBackslash(target)) target.pop_back();  // a folder record's path
  SetFileAttributesW(wintext::ToWide(target).c_str(), FileAttributesFor(flags, reset));
}

bool TInstallWizard::FileTimeFor(double fileDate, FILETIME& utc) {
  TDosDateTime dos;
  if (!ToDosDateTime(fileDate, dos)) return false;
  WORD dosDate = static_cast<WORD>(((dos.Year - 1980) << 9) | (dos.Month << 5) | dos.Day);
  WORD dosTime = static_cast<WORD>((dos.Hour << 11) | (dos.Minute << 5) | (dos.Second / 2));
  FILETIME local;
  return DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc);
}

void TInstallWizard::SetFileDate(const std::string& path, double fileDate) {
  FILETIME utc;
  if (!FileTimeFor(fileDate, utc)) return;
  // Writing times needs attribute-writing access only, which a read-only file still grants.
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return;
  SetFileTime(file.Get(), nullptr, nullptr, &utc);
}
