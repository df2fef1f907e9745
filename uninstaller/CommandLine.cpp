#include "CommandLine.h"

#include <cstdlib>
#include <string>

#include "text/GbkText.h"

namespace {

constexpr const char* kSilentSwitch = "/S";
constexpr const char* kLogSwitch = "/LOG=";
constexpr const char* kFinishSwitch = "/finish-removal";

bool ParseHandle(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return value != 0;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine line;
  if (!arguments.empty() && arguments[0] == kFinishSwitch) {
    if (arguments.size() < 3 || !ParseHandle(arguments[1], line.OriginalProcess) || arguments[2].empty()) {
      line.Wrong = arguments[0];
      return line;
    }
    line.Finishing = true;
    line.Silent = true;
    line.Program = arguments[2];
    line.Folders.assign(arguments.begin() + 3, arguments.end());
    return line;
  }
  for (const std::string& argument : arguments) {
    const std::size_t logSwitch = std::char_traits<char>::length(kLogSwitch);
    if (gbk::EqualsIgnoreAsciiCase(argument, kSilentSwitch)) {
      line.Silent = true;
    } else if (argument.size() > logSwitch && gbk::EqualsIgnoreAsciiCase(argument.substr(0, logSwitch), kLogSwitch)) {
      line.LogFile = argument.substr(logSwitch);
    } else if (line.Wrong.empty()) {
      line.Wrong = argument;
    }
  }
  return line;
}

std::string QuoteArgument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  // Backslashes (0x5C) can be second bytes of Chinese characters; those are copied as they are.
  for (std::size_t pos = 0; pos < argument.size(); pos += gbk::CharLength(argument, pos)) {
    const std::size_t length = gbk::CharLength(argument, pos);
    if (length == 1 && argument[pos] == '\\') {
      ++backslashes;
      quoted += '\\';
      continue;
    }
    if (length == 1 && argument[pos] == '"') {
      quoted.append(backslashes + 1, '\\');
    }
    backslashes = 0;
    quoted.append(argument, pos, length);
  }
  quoted.append(backslashes, '\\');
  return quoted + "\"";
}

std::string FinishingArguments(std::uint64_t originalProcess, const std::string& program,
                               const std::vector<std::string>& folders) {
  std::string arguments = std::string(kFinishSwitch) + " " + std::to_string(originalProcess) + " " +
                          QuoteArgument(program);
  for (const std::string& folder : folders) arguments += " " + QuoteArgument(folder);
  return arguments;
}
