#include "text/FileNames.h"

#include <array>

#include "format/SettingsBlock.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"

namespace {

// Every forbidden character lies below 0x40 except the backslash (0x5C) and the bar (0x7C), which
// can also be the second byte of a Chinese character: callers only ask this for one-byte
// characters.
bool IsForbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

// The length of the part Windows compares with the device names: up to the first dot, without the
// blanks before it ("CON .txt" is the console too).
std::size_t DeviceStemLength(std::string_view name) {
  std::size_t stem = 0;
  for (std::size_t pos = 0; pos < name.size(); pos += gbk::CharLength(name, pos)) {
    if (name[pos] == '.') break;
    stem = pos + gbk::CharLength(name, pos);
  }
  while (stem > 0 && name[stem - 1] == ' ') --stem;
  return stem;
}

bool IsDeviceName(std::string_view stem) {
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kPlain) {
    if (gbk::EqualsIgnoreAsciiCase(stem, device)) return true;
  }
  if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
    return gbk::EqualsIgnoreAsciiCase(stem.substr(0, 3), "COM") || gbk::EqualsIgnoreAsciiCase(stem.substr(0, 3), "LPT");
  }
  return false;
}

}  // namespace

std::string FileNameProblem(std::string_view name) {
  if (name.empty()) return "名称为空";
  if (name == "." || name == "..") return "“" + std::string(name) + "”不是文件名，而是指向文件夹本身或上一级文件夹";
  for (std::size_t pos = 0; pos < name.size(); pos += gbk::CharLength(name, pos)) {
    const unsigned char c = static_cast<unsigned char>(name[pos]);
    if (gbk::CharLength(name, pos) == 1 && IsForbidden(c)) {
      return c < 0x20 || c == 0x7F ? "名称含有控制字符"
                                   : "名称含有 Windows 不允许的字符“" + std::string(1, static_cast<char>(c)) + "”";
    }
  }
  if (name.back() == '.' || name.back() == ' ') return "名称以句点或空格结尾";
  if (IsDeviceName(name.substr(0, DeviceStemLength(name)))) return "名称是 Windows 的设备名";
  return std::string();
}

std::string MakeValidFileName(std::string_view text) {
  std::string name;
  for (std::size_t pos = 0; pos < text.size(); pos += gbk::CharLength(text, pos)) {
    const std::size_t length = gbk::CharLength(text, pos);
    if (length == 1 && IsForbidden(static_cast<unsigned char>(text[pos]))) {
      name += '_';
    } else {
      name.append(text.substr(pos, length));
    }
  }
  // Only one-byte characters can be a dot or a blank, and neither is ever a second byte.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return "_";
  const std::size_t stem = DeviceStemLength(name);
  if (IsDeviceName(std::string_view(name).substr(0, stem))) name.insert(stem, "_");
  return name;
}

std::string MakeValidFolderPath(std::string_view text) {
  TStringList pieces = SplitText(text, "\\");
  for (std::string& piece : pieces) piece = MakeValidFileName(piece);
  return JoinPathList(pieces);
}

std::string FileRecordNameProblem(std::string_view fileName, unsigned fileType) {
  if (fileType > format::file_type::kLanguagePack || (fileType == format::file_type::kFolder && fileName.empty())) {
    return std::string();
  }
  const std::string name = ExtractFileName(fileName);
  std::string problem = FileNameProblem(name);
  if (!problem.empty()) return "文件名“" + name + "”不能使用：" + problem;
  if (fileType == format::file_type::kSupportInFolder) {
    std::string parent = ExtractFilePath(fileName);
    if (!parent.empty()) parent.pop_back();
    // A program at a drive's root has no folder above it and lies in the work folder itself.
    const std::string folder = ExtractFileName(parent);
    problem = folder.empty() ? std::string() : FileNameProblem(folder);
    if (!problem.empty()) return "文件夹名“" + folder + "”不能使用：" + problem;
  }
  return std::string();
}
