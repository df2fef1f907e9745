// Which files setup, running with administrator rights, starts, loads, registers or imports: only
// those nobody besides the administrators can change or replace, held open while it acts.
#include <windows.h>

#include <algorithm>

#include "engine/InstallWizard.h"
#include "engine/RunLog.h"
#include "engine/Sysfunc.h"
#include "engine/WinFiles.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/WriteTrust.h"

namespace {

// The folder a message names for a problem: the one that others can change, else the file's.
std::string PlaceOf(const std::string& path, const trust::TTrustProblem& problem) {
  if (!problem.Path.empty() && !problem.IsFile) return problem.Path;
  std::string folder = ExtractFilePath(path);
  if (folder.size() > 3 && EndsWithBackslash(folder)) folder.pop_back();
  return folder;
}

}  // namespace

void TInstallWizard::KeepWrittenFile(const std::string& path, OutputFile& writer) {
  TWrittenFile kept;
  const std::optional<win32::TFileIdentity> written =
      writer.IsOpen() ? win32::FileIdentity(writer.Handle()) : std::nullopt;
  // The writer shares reading only; the file cannot be held (nor started) while it is open. In
  // the moment between the two opens the name could be given to another file, which the
  // identity shows; one that someone could write to meanwhile, the trust test shows when it acts.
  writer.Close();
  kept.Held = win32::THeldFile::Open(path);
  if (!kept.Held.Valid()) {
    kept.Problem = "安装后无法保持打开（" + SystemErrorText(kept.Held.Error()) + "）";
  } else if (written) {
    const std::optional<win32::TFileIdentity> held = win32::FileIdentity(kept.Held.Handle());
    if (!held || !(*held == *written)) kept.Problem = "安装后被另一个文件替换";
  }
  FWrittenFiles[path] = std::move(kept);
}

win32::THeldFile TInstallWizard::VouchedFile(const std::string& path, const std::string& action) {
  win32::THeldFile held;
  std::string reason;
  std::string place = path;
  // What the run's log says before the name: others may change it, or it may not be what it was.
  std::string label = "无法确认它没有被更改";
  const auto written = FWrittenFiles.find(path);
  if (written != FWrittenFiles.end()) {
    held = std::move(written->second.Held);
    reason = written->second.Problem;
    FWrittenFiles.erase(written);
  } else {
    held = win32::THeldFile::Open(path);
    const DWORD error = held.Error();
    // A file that is not there (left out by the Windows version filter, say) starts nothing, as
    // a start that fails is passed over.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return held;
    if (!held.Valid()) reason = "无法保持打开（" + SystemErrorText(error) + "）";
  }
  if (reason.empty()) {
    if (const auto problem = win32::WhoMayChange(path, held.Handle(), trust::TUse::Run)) {
      reason = win32::TrustProblemText(*problem);
      place = PlaceOf(path, *problem);
      label = "非管理员可以更改它";
    }
  }
  if (reason.empty()) return held;
  held.Release();
  runlog::Step("trust", path, "left-out", "未" + action + "（" + label + "）：" + path + "：" + reason);
  FLeftOutActions.push_back({path, action, reason, place});
  return win32::THeldFile();
}

void TInstallWizard::ReportLeftOutActions() {
  if (FLeftOutActions.empty()) return;
  std::vector<std::string> places;
  std::string actions;
  for (const TLeftOutAction& left : FLeftOutActions) {
    if (std::none_of(places.begin(), places.end(), [&](const std::string& p) { return gbk::EqualsIgnoreAsciiCase(p, left.Place); })) {
      places.push_back(left.Place);
    }
    actions += "\r\n    " + left.Action + "：" + left.Path;
  }
  std::string named;
  for (const std::string& place : places) named += (named.empty() ? "“" : "、“") + place + "”";
  std::string reasons;
  for (const TLeftOutAction& left : FLeftOutActions) {
    if (reasons.find(left.Reason) == std::string::npos) reasons += "\r\n    " + left.Reason;
  }
  ShowInfo("文件已经安装，但" + named + "可以被管理员以外的用户更改，安装程序以管理员身份运行，" +
           "没有运行、注册或导入其中的文件：" + actions + "\r\n\r\n原因：" + reasons +
           "\r\n\r\n请让该位置只允许管理员更改（例如安装到 Program Files 中），然后重新安装。");
}
