#include "engine/LogMerge.h"

#include <unordered_set>

#include "format/FormatError.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace {

std::string FileKey(const format::TUNS_FILE_DATA& entry) {
  return std::string(1, static_cast<char>(entry.Kind)) + gbk::ToAsciiUpper(entry.FileName);
}

// The root name and the subkey's pieces, without the display root the package put in front.
std::string RegKey(const format::TUNS_REG_DATA& entry) {
  TStringList pieces = SplitText(entry.KeyPath, "\\");
  if (!pieces.empty()) pieces.erase(pieces.begin());
  // A zero byte is in no GBK name: it keeps the key apart from a value name that holds "\".
  return gbk::ToAsciiUpper(JoinPathList(pieces)) + std::string(1, '\0') + gbk::ToAsciiUpper(entry.ValueName);
}

}  // namespace

std::string UninstallerOfCommand(std::string_view command) {
  const std::size_t start = command.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  command.remove_prefix(start);
  // '"' and ' ' lie below 0x40: never the second byte of a Chinese character.
  if (command.front() == '"') {
    const std::size_t end = command.find('"', 1);
    return end == std::string_view::npos ? std::string() : std::string(command.substr(1, end - 1));
  }
  const std::size_t end = command.find_last_not_of(' ');
  return std::string(command.substr(0, end + 1));
}

std::string LogBesideUninstaller(std::string_view program) {
  const std::string name = ExtractFileName(program);
  const std::size_t dot = name.rfind('.');  // '.' is never a second byte
  const std::size_t stem = program.size() - name.size() + (dot == std::string::npos ? name.size() : dot);
  return std::string(program.substr(0, stem)) + ".log";
}

std::optional<format::UninstallLog> ReadEarlierLog(format::ByteView bytes, const std::string& uninstallKey,
                                                   std::string& problem) {
  format::UninstallLog log;
  try {
    log = format::ReadUninstallLog(bytes);
  } catch (const format::FormatError& error) {
    problem = std::string("已损坏：") + error.what();
    return std::nullopt;
  }
  if (!gbk::EqualsIgnoreAsciiCase(log.Head.UninstallKey, uninstallKey)) {
    problem = "它属于另一个产品（卸载键“" + log.Head.UninstallKey + "”）";
    return std::nullopt;
  }
  return log;
}

void MergeEarlierLog(const TEarlierInstallation& earlier, const std::string& program, format::UninstallFileList& files,
                     std::vector<format::TUNS_REG_DATA>& regs) {
  std::unordered_set<std::string> recorded;
  for (const format::TUNS_FILE_DATA& entry : files) recorded.insert(FileKey(entry));
  format::UninstallFileList merged;
  for (const format::TUNS_FILE_DATA& entry : earlier.Log.Files) {
    if (recorded.count(FileKey(entry)) == 0) merged.push_back(entry);
  }
  if (!earlier.Program.empty() && !gbk::EqualsIgnoreAsciiCase(earlier.Program, program)) {
    for (const std::string& path : {earlier.Program, earlier.LogPath}) {
      const format::TUNS_FILE_DATA entry{path, format::uns_kind::kFile, 0};
      if (recorded.count(FileKey(entry)) == 0) merged.push_back(entry);
    }
  }
  recorded.clear();
  for (const format::TUNS_FILE_DATA& entry : files) merged.push_back(entry);
  files = std::move(merged);

  std::unordered_set<std::string> recordedRegs;
  for (const format::TUNS_REG_DATA& entry : regs) recordedRegs.insert(RegKey(entry));
  std::vector<format::TUNS_REG_DATA> mergedRegs;
  for (const format::TUNS_REG_DATA& entry : earlier.Log.Regs) {
    if (recordedRegs.count(RegKey(entry)) == 0) mergedRegs.push_back(entry);
  }
  mergedRegs.insert(mergedRegs.end(), regs.begin(), regs.end());
  regs = std::move(mergedRegs);
}
