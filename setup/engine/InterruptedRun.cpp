// What a run that was killed left: its undo record, replayed before this run does anything.
#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/SetupCommandLine.h"
#include "engine/SetupError.h"
#include "win32/UndoReplay.h"

void TInstallWizard::FinishInterruptedRun() {
  const std::string folder = win32::UndoRecordFolder();
  if (folder.empty()) return;
  const std::string& uninstallKey = FInfo->FHead.UninstallKey;
  const std::string path = win32::UndoRecordPath(folder, uninstallKey);
  const win32::TUndoOutcome outcome = win32::ReplayUndoRecord(path, uninstallKey);
  using TResult = win32::TUndoOutcome::TResult;
  if (outcome.Result == TResult::NoRecord) return;
  runlog::Step("undo", path, win32::UndoOutcomeWord(outcome), win32::UndoOutcomeText(outcome, path));
  if (outcome.Result == TResult::Busy) {
    // A setup without the product's mutex (an earlier build) holds it: the same as another setup.
    throw SetupRefusal(SetupExitCode::AnotherSetupRunning,
                       "本产品的另一个安装程序正在运行（它的撤销记录“" + path + "”正在使用中）。请等它结束后再运行安装程序。");
  }
  // A completed run's old files that stay are leftovers, nothing this run depends on.
  if (outcome.Result == TResult::Incomplete && !outcome.Committed) {
    std::string problems;
    for (const std::string& problem : outcome.Problems) problems += "\r\n" + problem;
    throw SetupError("上次没有完成的安装所做的更改未能全部撤销，安装程序没有做任何更改：" + problems +
                     "\r\n\r\n请关闭使用这些文件的程序，然后再运行安装程序。");
  }
  // A record that is not this product's, or that others could have changed, stays as it is; this
  // run keeps its own elsewhere (UndoJournal.h).
}
