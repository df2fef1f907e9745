#include "WindowsArguments.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& commandLine) {
  std::vector<std::wstring> words;
  std::size_t pos = 0;
  const std::size_t end = commandLine.size();
  // The program's name.
  std::wstring name;
  if (pos < end && commandLine[pos] == L'"') {
    ++pos;
    while (pos < end && commandLine[pos] != L'"') name += commandLine[pos++];
    if (pos < end) ++pos;
  } else {
    while (pos < end && !IsBlank(commandLine[pos])) name += commandLine[pos++];
  }
  words.push_back(name);

  for (;;) {
    while (pos < end && IsBlank(commandLine[pos])) ++pos;
    if (pos >= end) break;
    std::wstring word;
    bool quoted = false;
    while (pos < end && (quoted || !IsBlank(commandLine[pos]))) {
      if (commandLine[pos] == L'\\') {
        std::size_t backslashes = 0;
        while (pos < end && commandLine[pos] == L'\\') {
          ++backslashes;
          ++pos;
        }
        if (pos < end && commandLine[pos] == L'"') {
          word.append(backslashes / 2, L'\\');
          if (backslashes % 2 == 1) {
            word += L'"';
            ++pos;
          }
        } else {
          word.append(backslashes, L'\\');
        }
        continue;
      }
      if (commandLine[pos] == L'"') {
        ++pos;
        if (quoted && pos < end && commandLine[pos] == L'"') {
          word += L'"';
          ++pos;
          quoted = false;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      word += commandLine[pos++];
    }
    words.push_back(word);
  }
  return words;
}
