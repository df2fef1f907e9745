// The uninstaller's entry: a GUI program without a window of its own; it speaks through message
// boxes, or not at all with /S.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ExitCodes.h"
#include "SelfRemoval.h"
#include "ServerUnregistration.h"
#include "ShellFolders.h"
#include "UninstallTexts.h"
#include "Uninstaller.h"
#include "WindowsArguments.h"
#include "win32/CrashExit.h"
#include "win32/FinalPath.h"
#include "win32/GbkWide.h"
#include "win32/LoadedModule.h"
#include "win32/ProgramStart.h"
#include "win32/RunLog.h"

namespace {

// The words after the program's name, split as Windows splits them.
std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  const std::vector<std::wstring> words = SplitWindowsCommandLine(GetCommandLineW());
  for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(wintext::ToGbk(words[i]));
  return arguments;
}

std::string OwnPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return wintext::ToGbk(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

// A log named relative to the current folder is made absolute before the program leaves it.
std::string FullPath(const std::string& path) {
  const std::wstring full = win32::FullPathOf(wintext::ToWide(path));
  return full.empty() ? path : wintext::ToGbk(full);
}

const char* ExitMeaning(TUninstallExit code) {
  switch (code) {
    case TUninstallExit::Done: return "完成";
    case TUninstallExit::ItemsLeft: return "完成，但部分项目未能删除";
    case TUninstallExit::Refused: return "拒绝，没有删除任何内容";
    case TUninstallExit::Cancelled: return "已取消";
    case TUninstallExit::Failed: return "意外错误";
  }
  return "";
}

bool AskBox(const std::string& question, const std::string& caption) {
  return MessageBoxW(nullptr, wintext::ToWide(question).c_str(), wintext::ToWide(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

void TellBox(const std::string& message, const std::string& caption, bool problem) {
  MessageBoxW(nullptr, wintext::ToWide(message).c_str(), wintext::ToWide(caption).c_str(),
              MB_OK | (problem ? MB_ICONWARNING : MB_ICONINFORMATION) | MB_SETFOREGROUND);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  crashexit::Install(static_cast<unsigned>(TUninstallExit::Failed), "uninstall");
  // This program runs with administrator rights from a folder that may be writable by others.
  win32::RestrictDllSearchToSystemFolder();
  try {
    const std::string self = OwnPath();
    const TCommandLine line = ParseCommandLine(CommandLineArguments());
    const std::string logFile = line.LogFile.empty() ? std::string() : FullPath(line.LogFile);
    // The current folder must not keep an installed folder busy.
    SetCurrentDirectoryW(wintext::ToWide(win32::SystemFolder()).c_str());

    if (line.Finishing) {
      FinishProgramRemoval(line, self);
      return static_cast<int>(TUninstallExit::Done);
    }
    if (!line.Wrong.empty()) {
      if (!line.Silent) {
        TellBox("不认识的参数“" + line.Wrong + "”。\n\n用法：卸载程序 [/S] [/LOG=文件]\n  /S  静默卸载，不询问也不显示消息。\n"
                "  /LOG=文件  把卸载过程写入日志文件（UTF-8 文本；文件名以 .jsonl 结尾时每行一个 JSON 对象）。",
                PlainCaption(), true);
      }
      return static_cast<int>(TUninstallExit::Refused);
    }
    if (!logFile.empty()) {
      const std::string problem = runlog::Open(logFile, runlog::TLogStart::Fresh, "卸载程序");
      if (!problem.empty()) {
        if (!line.Silent) TellBox(problem + "\n\n卸载程序没有删除任何内容。", PlainCaption(), true);
        return static_cast<int>(TUninstallExit::Refused);
      }
    }
    runlog::Write("卸载程序：" + self + (line.Silent ? " /S" : "") + (logFile.empty() ? "" : " \"/LOG=" + logFile + "\""));
    TUninstallRequest request;
    request.Program = self;
    request.Silent = line.Silent;
    request.RemoveProgram = HandOverProgramRemoval;
    request.ShellFolders = KnownShellFolders;
    const TUninstallExit exit = RunUninstall(request, TUserInterface{AskBox, TellBox}).Exit;
    runlog::Exit(static_cast<int>(exit),
                 "退出代码：" + std::to_string(static_cast<int>(exit)) + "（" + ExitMeaning(exit) + "）");
    runlog::Close();
    return static_cast<int>(exit);
  } catch (...) {
    return static_cast<int>(TUninstallExit::Failed);
  }
}
