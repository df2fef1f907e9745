#include "Uninstaller.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "win32/Handles.h"
#include "RegistryRemoval.h"
#include "RemovalPlan.h"
#include "SafeDelete.h"
#include "ServerUnregistration.h"
#include "ShellFolders.h"
#include "UninstallTexts.h"
#include "format/FormatError.h"
#include "format/SettingsBlock.h"
#include "format/UninstallLog.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/HeldFile.h"
#include "win32/RunLog.h"
#include "win32/UndoReplay.h"
#include "win32/WriteTrust.h"

namespace {

const char* const kNothingRemoved = "卸载程序没有删除任何内容。";

enum class TLogRead { Read, Unreadable, Untrusted };

// Reads the whole file, held so that nobody writes to it, replaces it or removes it meanwhile,
// once the rule has found that only the administrators can change or replace it (TrustRule.h).
// Otherwise the reason is in `problem`.
TLogRead ReadLogFile(const std::string& path, format::Bytes& bytes, std::string& problem) {
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    problem = ReasonText({path, TLeftReason::Failed, GetLastError()});
    return TLogRead::Unreadable;
  }
  if (const auto untrusted = win32::WhoMayChange(path, file.Get(), trust::TUse::Read)) {
    problem = win32::TrustProblemText(*untrusted);
    return TLogRead::Untrusted;
  }
  // A file that shrank while it was read is short; the reader then calls it truncated.
  const win32::TWholeFileRead read = win32::ReadWholeFile(file.Get(), format::kMaxUninstallLogFileSize, bytes);
  if (read.Result == win32::TWholeFileRead::TResult::TooLarge) {
    problem = "文件有 " + std::to_string(read.Size) + " 字节，不是卸载日志";
    return TLogRead::Unreadable;
  }
  if (read.Result == win32::TWholeFileRead::TResult::Failed) {
    problem = ReasonText({path, TLeftReason::Failed, read.Error});
    return TLogRead::Unreadable;
  }
  return TLogRead::Read;
}

// What the installation owns: the install folder its uninstall entry records while the entry is
// this uninstaller's (a drive's root never counts), else the uninstaller's own folder; the
// shell folders.
TInstallationScope InstallationScope(const TUninstallRequest& request, const format::UninstallLog& log) {
  TInstallationScope scope;
  std::string folder = RecordedInstallFolder(log.Head.UninstallKey, request.Program);
  if (!IsFullPath(folder)) {
    folder = ExtractFilePath(request.Program);
    if (EndsWithBackslash(folder)) folder.pop_back();
  }
  scope.InstallFolders = PathForms(folder);
  scope.Program = request.Program;
  const bool outside = std::any_of(log.Files.begin(), log.Files.end(), [&](const format::TUNS_FILE_DATA& entry) {
    return IsFullPath(entry.FileName) && PlaceOf(entry, scope) == TPlace::Outside;
  });
  const bool runValue = std::any_of(log.Regs.begin(), log.Regs.end(), IsRunValue);
  if ((outside || runValue) && request.ShellFolders) scope.ShellFolders = request.ShellFolders();
  return scope;
}

bool Has(std::uint16_t flags, std::uint16_t flag) { return (flags & flag) != 0; }

class TRemover {
 public:
  TRemover(const TUninstallRequest& request, std::string logPath, TInstallationScope scope)
      : request_(request), logPath_(std::move(logPath)), scope_(std::move(scope)) {}

  // Entries outside the installation stay as they are, listed.
  void Refuse(const std::vector<format::TUNS_FILE_DATA>& entries) {
    for (const format::TUNS_FILE_DATA& entry : entries) Keep("file", TLeftover{entry.FileName, TLeftReason::Outside, 0});
  }

  void RemoveFiles(const std::vector<format::TUNS_FILE_DATA>& files) {
    for (const format::TUNS_FILE_DATA& file : files) {
      // The program and its log go last, in their own way.
      if (SamePath(file.FileName, request_.Program) || SamePath(file.FileName, logPath_)) continue;
      if (!IsFullPath(file.FileName)) {
        Keep("file", TLeftover{file.FileName, TLeftReason::NotFullPath, 0});
        continue;
      }
      // A program is started only from where the installer put it, never through a link.
      const bool server = Has(file.Flags, format::CFF_REGSERVER) || Has(file.Flags, format::CFF_SELFINSTALL);
      if (server && PathExists(file.FileName) && LinkOnPath(file.FileName, &checked_).empty()) UndoRegistration(file);
      if (Has(file.Flags, format::CFF_AUTORUN)) RemoveRunValue(file.FileName);
      Report("file", file.FileName, DeleteRecordedFile(file.FileName, &checked_));
    }
  }

  void RemoveRegistry(const std::vector<format::TUNS_REG_DATA>& entries) {
    for (const format::TUNS_REG_DATA& entry : entries) {
      // Windows starts what a Run value names at every logon: one that now starts another
      // program is that program's.
      if (IsRunValue(entry)) {
        const TRegValueText value = ReadRegEntryValue(entry);
        if (value.Present && (!value.IsText || !StartsFileOf(value.Text, scope_))) {
          Keep("registry", TLeftover{RegItemText(entry), TLeftReason::OtherProgram, 0});
          continue;
        }
      }
      Report("registry", RegItemText(entry), RemoveRegEntry(entry));
    }
  }

  // Folders that hold the program cannot go before it; they are handed over with it.
  void RemoveFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      if (IsInsideFolder(request_.Program, folder)) {
        programFolders_.push_back(folder);
      } else {
        Report("folder", folder, RemoveEmptyFolder(folder, &checked_));
      }
    }
  }

  void RemoveEntry(const std::string& uninstallKey) {
    Report("entry", uninstallKey, RemoveUninstallEntry(uninstallKey, request_.Program));
  }

  void RemoveLog() {
    Report("file", logPath_, DeleteRecordedFile(logPath_, &checked_));
    // The program's folders go after this program has ended, not held by it.
    checked_.Release();
  }

  // The folders that will still hold something once the program has gone are reported now, since
  // the closing message comes before the program's removal.
  void ReportProgramFolders() {
    std::vector<std::string> gone{request_.Program};
    for (const std::string& folder : programFolders_) {
      const std::size_t end = EndsWithBackslash(folder) ? folder.size() - 1 : folder.size();
      const std::size_t next = gbk::Find(request_.Program, "\\", end + 1);
      const std::string child = request_.Program.substr(0, next);
      const bool childGoes = std::any_of(gone.begin(), gone.end(), [&](const std::string& g) { return SamePath(g, child); });
      if (childGoes && FolderHoldsOnly(folder, ExtractFileName(child))) {
        gone.push_back(folder);
      } else {
        Keep("folder", TLeftover{folder, TLeftReason::NotEmpty, 0});
      }
    }
  }

  const std::vector<std::string>& ProgramFolders() const { return programFolders_; }
  const std::vector<TLeftover>& Left() const { return left_; }

 private:
  // Runs what undoes a server's registration, only for a file in the install folder that nobody
  // else can change, held open while it runs so that it is the file checked that runs.
  void UndoRegistration(const format::TUNS_FILE_DATA& file) {
    std::string why;
    win32::THeldFile held;
    if (PlaceOf(file, scope_) != TPlace::InstallFolder) {
      why = "它不在安装文件夹中";
    } else {
      held = win32::THeldFile::Open(file.FileName);
      if (!held.Valid()) {
        why = "无法打开它（" + ReasonText({file.FileName, TLeftReason::Failed, held.Error()}) + "）";
      } else if (const auto untrusted = win32::WhoMayChange(file.FileName, held.Handle(), trust::TUse::Run)) {
        why = win32::TrustProblemText(*untrusted);
      }
    }
    if (!why.empty()) {
      Keep("program", TLeftover{file.FileName, TLeftReason::NotUnregistered, 0, why});
      return;
    }
    runlog::Step("program", file.FileName, "started", "撤销注册：" + file.FileName);
    if (Has(file.Flags, format::CFF_REGSERVER)) UnregisterComServer(file.FileName);
    if (Has(file.Flags, format::CFF_SELFINSTALL)) UnregisterSelfInstallingServer(file.FileName);
  }

  // What became of one item the log names, in the run's log; what stayed is kept for the closing
  // message as well.
  void Report(const char* step, const std::string& item, std::optional<TLeftover> left) {
    if (left) {
      Keep(step, std::move(*left));
    } else {
      runlog::Step(step, item, "removed", "已移除：" + item);
    }
  }

  void Keep(const char* step, TLeftover item) {
    runlog::Step(step, item.Item, "left", "未移除：" + item.Item + "（" + ReasonText(item) + "）");
    left_.push_back(std::move(item));
  }

  const TUninstallRequest& request_;
  const std::string logPath_;
  const TInstallationScope scope_;
  std::vector<std::string> programFolders_;
  std::vector<TLeftover> left_;
  TCheckedFolders checked_;
};

// Replays the undo record a killed install of the product left (win32/UndoReplay.h). The refusal
// message when the uninstall must not go on: the record is in use, or not every change could be
// undone.
std::optional<std::string> FinishInterruptedRun(const std::string& uninstallKey, const std::string& program) {
  const std::string folder = win32::UndoRecordFolder();
  if (folder.empty()) return std::nullopt;
  const std::string path = win32::UndoRecordPath(folder, uninstallKey);
  // The killed run may have written this very program: it stays as it is until it removes itself.
  const win32::TUndoOutcome outcome = win32::ReplayUndoRecord(path, uninstallKey, program);
  using TResult = win32::TUndoOutcome::TResult;
  if (outcome.Result != TResult::NoRecord) {
    runlog::Step("undo", path, win32::UndoOutcomeWord(outcome), win32::UndoOutcomeText(outcome, path));
  }
  if (outcome.Result == TResult::Busy) {
    return "本产品的安装程序正在运行（它的撤销记录“" + path + "”正在使用中）。" + std::string(kNothingRemoved) +
           "\n\n请等安装结束后再运行卸载程序。";
  }
  if (outcome.Result == TResult::Incomplete && !outcome.Committed) {
    return win32::UndoOutcomeText(outcome, path) + "\n\n" + kNothingRemoved;
  }
  return std::nullopt;
}

TUninstallOutcome Refuse(const TUninstallRequest& request, const TUserInterface& ui, const std::string& message) {
  TUninstallOutcome outcome;
  outcome.Exit = TUninstallExit::Refused;
  outcome.Message = message;
  runlog::Step("message", "", "", "消息：" + message);
  if (!request.Silent && ui.Tell) ui.Tell(message, PlainCaption(), true);
  return outcome;
}

}  // namespace

TUninstallOutcome RunUninstall(const TUninstallRequest& request, const TUserInterface& ui) {
  const std::string logPath = LogPathFor(request.Program);
  std::optional<TUninstallTexts> texts;
  TUninstallOutcome outcome;
  try {
    format::UninstallLog log;
    TRemovalPlan plan;
    std::optional<TInstallationScope> scope;
    for (bool undoChecked = false;;) {
      // The whole log is read and checked before anything is touched.
      format::Bytes bytes;
      std::string problem;
      switch (ReadLogFile(logPath, bytes, problem)) {
        case TLogRead::Read:
          break;
        case TLogRead::Unreadable:
          return Refuse(request, ui, "无法读取卸载日志“" + logPath + "”：" + problem + "。" + kNothingRemoved);
        case TLogRead::Untrusted:
          return Refuse(request, ui,
                        "卸载日志“" + logPath + "”不可信：" + problem + "。卸载程序只按只有管理员和系统能够更改的卸载日志" +
                            "删除文件。" + kNothingRemoved + "\n\n请让它所在的文件夹只允许管理员更改，然后再运行卸载程序。");
      }
      try {
        log = format::ReadUninstallLog(format::ByteView(bytes));
        if (!undoChecked) {
          // An install of this product that was killed part way is undone first: the log may be
          // the earlier one again afterwards, and is read anew.
          undoChecked = true;
          if (const std::optional<std::string> refusal = FinishInterruptedRun(log.Head.UninstallKey, request.Program)) {
            return Refuse(request, ui, *refusal);
          }
          continue;
        }
        scope = InstallationScope(request, log);
        plan = PlanRemoval(log, *scope);
      } catch (const format::FormatError& error) {
        return Refuse(request, ui,
                      "卸载日志“" + logPath + "”已损坏，" + kNothingRemoved + "\n\n" + error.what());
      }
      break;
    }
    texts.emplace(log.LangTexts, log.Head.ProductName);
    runlog::Step("package", logPath, "",
                 "卸载日志：" + logPath + "（" + log.Head.ProductName + "，" + std::to_string(log.Files.size()) +
                     " 个文件和文件夹记录，" + std::to_string(log.Regs.size()) + " 个注册表记录）");
    if (!request.Silent && ui.Ask && !ui.Ask(texts->Question(), texts->Caption())) {
      runlog::Write("已取消：用户没有确认卸载");
      outcome.Exit = TUninstallExit::Cancelled;
      return outcome;
    }

    TRemover remover(request, logPath, std::move(*scope));
    remover.Refuse(plan.Refused);
    remover.RemoveFiles(plan.Files);
    remover.RemoveRegistry(plan.Regs);
    remover.RemoveFolders(plan.Folders);
    remover.RemoveEntry(log.Head.UninstallKey);
    remover.RemoveLog();
    remover.ReportProgramFolders();
    if (request.RemoveProgram) {
      request.RemoveProgram(request.Program, remover.ProgramFolders());
      runlog::Step("file", request.Program, "", "卸载程序本身在本程序结束后删除：" + request.Program);
    }

    outcome.Left = remover.Left();
    outcome.Exit = outcome.Left.empty() ? TUninstallExit::Done : TUninstallExit::ItemsLeft;
    outcome.Message = outcome.Left.empty() ? texts->Done() : texts->ItemsStayed() + "\n\n" + LeftoverLines(outcome.Left);
  } catch (const std::exception& error) {
    outcome.Exit = TUninstallExit::Failed;
    outcome.Message = std::string("卸载时发生意外错误，部分项目可能已经删除：") + error.what();
  }
  runlog::Step("message", "", "", "消息：" + outcome.Message);
  if (!request.Silent && ui.Tell) {
    ui.Tell(outcome.Message, texts ? texts->Caption() : PlainCaption(), outcome.Exit != TUninstallExit::Done);
  }
  return outcome;
}
