#include "engine/SetupCommandLine.h"

#include "text/InstallFolder.h"
#include "text/GbkText.h"

// Blanks, double quotes and the slash are below 0x40, so they never occur as the second byte of
// a GBK character: scanning the text byte by byte for them is safe.

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && gbk::EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string WithoutQuotes(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c != '"') result += c;
  }
  return result;
}

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// "/D=" takes the rest of the line, as NSIS does, so that a folder with blanks needs no quotes.
std::string ReadInstallDir(std::string_view rest) {
  std::string folder = TrimTrailingBlanks(WithoutQuotes(rest));
  if (folder.empty()) {
    throw CommandLineError(SetupExitCode::BadCommandLine, "参数 /D= 后面缺少安装文件夹。\r\n\r\n" + SetupSwitchesHelp());
  }
  // A folder name never ends with a blank, so " /" means a switch placed after /D=.
  for (std::size_t i = 0; i + 1 < folder.size(); ++i) {
    if (IsBlank(folder[i]) && folder[i + 1] == '/') {
      throw CommandLineError(SetupExitCode::BadCommandLine,
                             "参数 /D= 必须是最后一个参数（它后面的全部文字都是安装文件夹）：\r\n" + folder +
                                 "\r\n\r\n" + SetupSwitchesHelp());
    }
  }
  // Checked and made canonical as the install-folder page does it with the text typed there.
  TInstallFolder canonical = CanonicalInstallFolder(folder);
  if (!canonical.Problem.empty()) throw CommandLineError(SetupExitCode::BadInstallFolder, canonical.Problem);
  return canonical.Folder;
}

}  // namespace

std::string_view ArgumentsOfCommandLine(std::string_view commandLine) {
  std::size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t close = commandLine.find('"', 1);
    // The name ends at its closing quote, even when no blank follows.
    i = close == std::string_view::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  return commandLine.substr(i);
}

TSetupCommandLine ParseSetupCommandLine(std::string_view arguments) {
  TSetupCommandLine result;
  std::size_t i = 0;
  while (i < arguments.size()) {
    if (IsBlank(arguments[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::string_view unquotedStart = arguments.substr(start);
    if (!unquotedStart.empty() && unquotedStart[0] == '"') unquotedStart.remove_prefix(1);
    if (StartsWithIgnoringCase(unquotedStart, "/D=")) {
      result.InstallDir = ReadInstallDir(unquotedStart.substr(3));
      result.HasInstallDir = true;
      break;
    }
    std::string word;
    bool quoted = false;
    for (; i < arguments.size() && (quoted || !IsBlank(arguments[i])); ++i) {
      if (arguments[i] == '"') {
        quoted = !quoted;
      } else {
        word += arguments[i];
      }
    }
    if (word == "-1") {
      result.Elevated = true;
    } else if (gbk::EqualsIgnoreAsciiCase(word, "/S")) {
      result.Silent = true;
    } else if (gbk::EqualsIgnoreAsciiCase(word, "/RUN")) {
      result.RunFinishActions = true;
    } else if (gbk::EqualsIgnoreAsciiCase(word, "/NORESTART")) {
      result.NoRestart = true;
    } else if (word == "/?") {
      result.ShowHelp = true;
    } else if (StartsWithIgnoringCase(word, "/LOG=")) {
      result.LogFile = word.substr(5);
      if (result.LogFile.empty()) {
        throw CommandLineError(SetupExitCode::BadCommandLine, "参数 /LOG= 后面缺少日志文件名。\r\n\r\n" + SetupSwitchesHelp());
      }
    } else {
      throw CommandLineError(SetupExitCode::BadCommandLine,
                             "无法识别的命令行参数“" + word + "”。\r\n\r\n" + SetupSwitchesHelp());
    }
  }
  return result;
}

std::string TSetupCommandLine::SwitchesText() const {
  std::string text;
  auto add = [&text](const std::string& word) {
    if (!text.empty()) text += ' ';
    text += word;
  };
  if (Silent) add("/S");
  if (RunFinishActions) add("/RUN");
  if (NoRestart) add("/NORESTART");
  if (!LogFile.empty()) add("\"/LOG=" + LogFile + "\"");
  if (HasInstallDir) add("/D=" + InstallDir);
  return text;
}

std::string SetupSwitchesHelp() {
  return "命令行参数（不区分大小写）：\r\n"
         "/S\t静默安装：不显示任何窗口和提示，各页面的选项都取默认值\r\n"
         "/RUN\t与 /S 同用：安装完成后执行安装结束页的操作\r\n"
         "/NORESTART\t安装包要求重新启动 Windows 时也不重新启动\r\n"
         "/LOG=文件\t把安装过程写入日志文件（UTF-8 文本；文件名以 .jsonl 结尾时每行一个 JSON 对象）\r\n"
         "/D=文件夹\t安装文件夹，必须是最后一个参数，可含空格，不加引号\r\n"
         "/?\t显示本说明\r\n"
         "\r\n"
         "退出代码：\r\n"
         "0\t安装完成\r\n"
         "1\t加载或安装失败（安装程序意外出错时也是 1）\r\n"
         "2\t安装被取消，没有（再）安装任何内容\r\n"
         "3\t命令行参数错误\r\n"
         "4\t安装文件夹不可用（不是完整路径、含有不允许的中文字符或磁盘空间不足）\r\n"
         "5\t安装包要求的早期安装没有找到\r\n"
         "6\t已安装（没有向导），但有文件被占用或无法替换而被跳过\r\n"
         "7\t已安装（没有向导），但文件所在位置可被非管理员更改，安装程序没有运行、注册或导入其中的文件\r\n"
         "1618\t同一产品的另一个安装程序正在运行，没有安装任何内容\r\n"
         "3010\t已安装，需要重新启动 Windows 才能完成（静默安装没有 /RUN，或有 /NORESTART）";
}
