#include "text/InstallFolder.h"

#include <vector>

#include "text/FileNames.h"
#include "text/GbkText.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text with every "/" made "\" and split at "\" into its pieces, empty ones kept (the root's
// place depends on them). Whole GBK characters are stepped over.
std::vector<std::string> Pieces(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (std::size_t pos = 0; pos < text.size(); pos += gbk::CharLength(text, pos)) {
    const std::size_t length = gbk::CharLength(text, pos);
    if (length == 1 && (text[pos] == '\\' || text[pos] == '/')) {
      pieces.emplace_back();
    } else {
      pieces.back().append(text.substr(pos, length));
    }
  }
  return pieces;
}

// Only one-byte characters can be a dot or a blank, and neither is ever a second byte.
std::string WithoutTrailingDotsAndBlanks(std::string piece) {
  while (!piece.empty() && (piece.back() == '.' || piece.back() == ' ')) piece.pop_back();
  return piece;
}

TInstallFolder NotAFullPath(std::string_view text) {
  return {std::string(), "安装文件夹“" + std::string(text) + "”不是完整的文件夹路径（例如 C:\\Program Files\\App）。"};
}

TInstallFolder BadPiece(std::string_view text, const std::string& piece, const std::string& problem) {
  return {std::string(), "安装文件夹“" + std::string(text) + "”不能使用：文件夹名“" + piece + "”" + problem + "。", true};
}

}  // namespace

TInstallFolder CanonicalInstallFolder(std::string_view text) {
  const std::vector<std::string> pieces = Pieces(text);
  std::string root;
  std::size_t first = 0;  // the first piece below the root
  if (pieces.size() >= 2 && pieces[0].size() == 2 && IsAsciiLetter(pieces[0][0]) && pieces[0][1] == ':') {
    root = gbk::ToAsciiUpper(pieces[0]) + "\\";
    first = 1;
  } else if (pieces.size() >= 4 && pieces[0].empty() && pieces[1].empty() && !pieces[2].empty() &&
             !pieces[3].empty()) {
    // "\\server\share": a name each, as Windows would read them ("\\?\", "\\.\" are no share).
    for (const std::string& name : {pieces[2], pieces[3]}) {
      const std::string problem = FileNameProblem(name);
      if (!problem.empty()) return BadPiece(text, name, problem);
    }
    root = "\\\\" + pieces[2] + "\\" + pieces[3] + "\\";
    first = 4;
  } else {
    return NotAFullPath(text);
  }

  std::vector<std::string> kept;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    if (pieces[i] == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    const std::string piece = WithoutTrailingDotsAndBlanks(pieces[i]);
    if (piece.empty()) continue;  // "", ".", "...", " "
    const std::string problem = FileNameProblem(piece);
    if (!problem.empty()) return BadPiece(text, piece, problem);
    kept.push_back(piece);
  }
  std::string folder = root;
  for (std::size_t i = 0; i < kept.size(); ++i) folder += (i == 0 ? "" : "\\") + kept[i];
  // A share alone is "\\server\share", without the backslash, as Windows names it.
  if (kept.empty() && root.size() > 3) folder.pop_back();
  return {folder, std::string(), true};
}
