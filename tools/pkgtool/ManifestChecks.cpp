#include "ManifestChecks.h"

#include "GbkConversion.h"
#include "ManifestCheckContext.h"
#include "ManifestVocabulary.h"
#include "Suggestion.h"
#include "text/FileNames.h"
#include "text/FolderSpec.h"
#include "text/GbkText.h"
#include "text/InstallFolder.h"
#include "text/TextRoutines.h"

namespace pkgtool {

namespace checks {

std::string Utf8(const std::string& gbk) { return GbkToUtf8(gbk); }
std::string Gbk(const std::string& utf8) { return Utf8ToGbk(utf8); }
std::string Quote(const std::string& gbk) { return "“" + GbkToUtf8(gbk) + "”"; }
std::string Child(const std::string& path, const std::string& key) { return path + "/" + key; }

std::string EscapeHint(const std::string& text) {
  for (char c : text) {
    if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      return " (in JSON text a backslash before b, f, n, r or t is an escape: write each backslash of a path twice)";
    }
  }
  return {};
}

int Context::FindFile(const std::string& gbkName, bool ignoreCase) const {
  const std::vector<format::TCOMPILE_FILE_DATA>& files = manifest_.Settings.Files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].FileName.empty()) continue;
    if (ignoreCase ? gbk::EqualsIgnoreAsciiCase(files[i].FileName, gbkName) : files[i].FileName == gbkName) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::vector<std::string> Context::FileNamesOfType(unsigned fileType) const {
  std::vector<std::string> names;
  for (const format::TCOMPILE_FILE_DATA& file : manifest_.Settings.Files) {
    if (file.FileType == fileType && !file.FileName.empty()) names.push_back(GbkToUtf8(file.FileName));
  }
  return names;
}

std::string Context::Setting(const std::string& utf8Section, const std::string& utf8Key, int* index) const {
  const std::string section = Utf8ToGbk(utf8Section), key = Utf8ToGbk(utf8Key);
  const std::vector<format::TCOMPILE_INFO_DATA>& infos = manifest_.Settings.Infos;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    if (gbk::EqualsIgnoreAsciiCase(infos[i].Section, section) && gbk::EqualsIgnoreAsciiCase(infos[i].Key, key)) {
      if (index != nullptr) *index = static_cast<int>(i);
      return infos[i].Value;
    }
  }
  if (index != nullptr) *index = -1;
  return {};
}

bool Context::PageListed(const std::string& utf8Page) const {
  const std::string page = Utf8ToGbk(utf8Page);
  for (const format::TCOMPILE_INFO_DATA& info : manifest_.Settings.Infos) {
    if (info.Kind == format::info_kind::kPageList && info.Section == page) return true;
  }
  return false;
}

bool IsRootKeyName(const std::string& gbk) {
  for (const vocabulary::WordSpec& root : vocabulary::RegistryRoots()) {
    if (gbk::EqualsIgnoreAsciiCase(gbk, root.Word)) return true;
  }
  return false;
}

std::string LongRootKeyName(const std::string& gbk) {
  for (const vocabulary::WordSpec& root : vocabulary::RegistryRoots()) {
    if (gbk::EqualsIgnoreAsciiCase(gbk, root.Word) || gbk::EqualsIgnoreAsciiCase(gbk, root.Meaning)) return root.Word;
  }
  return {};
}

bool LooksLikeWebAddress(const std::string& gbk) {
  const std::size_t scheme = gbk.find("://");
  if (scheme != std::string::npos && scheme > 0) return true;
  return gbk::FindIgnoreAsciiCase(gbk, "mailto:") == 0;
}

bool IsFullPath(const std::string& gbk) { return CanonicalInstallFolder(gbk).Rooted; }

namespace {

// Words of other installers' scripts that authors carry over, and what this package says instead.
struct ForeignWord {
  const char* Word;     // found ignoring ASCII case
  const char* Instead;  // UTF-8
};

const ForeignWord kForeignFolders[] = {
    {"{app}", "操作系统\\默认安装文件夹"},         {"$INSTDIR", "操作系统\\默认安装文件夹"},
    {"[INSTALLDIR]", "操作系统\\默认安装文件夹"},  {"[安装文件夹]", "操作系统\\默认安装文件夹"},
    {"{pf}", "操作系统\\Program Files"},           {"{commonpf}", "操作系统\\Program Files"},
    {"%ProgramFiles%", "操作系统\\Program Files"}, {"$PROGRAMFILES", "操作系统\\Program Files"},
    {"{win}", "操作系统\\Windows"},                {"%WINDIR%", "操作系统\\Windows"},
    {"$WINDIR", "操作系统\\Windows"},              {"%APPDATA%", "操作系统\\Documents and Settings\\登录用户\\Local Settings\\Application Data"},
    {"{userappdata}", "操作系统\\Documents and Settings\\登录用户\\Local Settings\\Application Data"},
    {"$APPDATA", "操作系统\\Documents and Settings\\登录用户\\Local Settings\\Application Data"},
    {"%TEMP%", "操作系统\\Documents and Settings\\登录用户\\Local Settings\\Temp"},
    {"%USERPROFILE%", "操作系统\\Documents and Settings\\登录用户"},
    {"%ALLUSERSPROFILE%", "操作系统\\Documents and Settings\\All Users"},
    {"%SYSTEMDRIVE%", "操作系统"},
};

// Whether a piece of a path is a macro or constant that nothing replaces there.
bool LooksLikeMacro(const std::string& piece) {
  const std::size_t percent = piece.find('%');
  if (percent != std::string::npos && piece.find('%', percent + 1) != std::string::npos) return true;
  if (piece.find('{') != std::string::npos && piece.find('}') != std::string::npos) return true;
  if (!piece.empty() && piece[0] == '$') return true;
  return gbk::Find(piece, Utf8ToGbk("[安装文件夹]")) != gbk::npos;
}

// The pieces of a path below a base: each must be a name Windows keeps as written and no macro.
// A drive ("C:") at the front is skipped.
void CheckPieces(Context& context, const std::string& path, const std::string& gbkPath, const std::string& where) {
  std::vector<std::string> pieces = SplitText(gbkPath, "\\");
  if (!pieces.empty() && pieces.front().size() == 2 && pieces.front()[1] == ':') pieces.erase(pieces.begin());
  for (const std::string& piece : pieces) {
    if (LooksLikeMacro(piece)) {
      context.Error(path, Quote(piece) + " is not replaced " + where + ": the folder would be named so");
      return;
    }
    const std::string problem = FileNameProblem(piece);
    if (!problem.empty()) {
      context.Error(path, Quote(piece) + " cannot be a folder name: " + GbkToUtf8(problem) + EscapeHint(piece));
      return;
    }
  }
}

}  // namespace

void CheckFolderSpec(Context& context, const std::string& path, const std::string& gbkSpec, const std::string& what) {
  const TFolderSpecMatch match = MatchFolderSpec(gbkSpec);
  const std::string quoted = Quote(gbkSpec);
  switch (match.Base()) {
    case TFolderBase::None: {
      std::string hint;
      for (const ForeignWord& foreign : kForeignFolders) {
        if (gbk::FindIgnoreAsciiCase(gbkSpec, Utf8ToGbk(foreign.Word)) != gbk::npos) {
          hint = "; for " + std::string(foreign.Word) + " write " + foreign.Instead;
          break;
        }
      }
      if (hint.empty()) hint = "; begin it with 操作系统\\默认安装文件夹 (the install folder the user chose) or another folder prefix (MANIFEST.md lists them)";
      context.Error(path, (gbkSpec.empty() ? std::string("empty") : quoted + " begins with no folder prefix the installer knows") +
                              ", so " + what + " would go to a folder relative to the installer's working folder" + hint);
      return;
    }
    case TFolderBase::Fixed:
      if (!IsFullPath(std::string(match.Rest))) {
        context.Error(path, "指定安装位置\\ must be followed by a full path such as 指定安装位置\\D:\\Data" +
                                std::string(match.Rest.empty() ? "; alone it names the root of the installer's current drive"
                                                               : ", not " + Quote(std::string(match.Rest))));
        return;
      }
      context.Warning(path, quoted + " is a fixed folder, the same on every machine; the uninstaller leaves what goes "
                                     "there (it removes only what lies in the install folder and the user's folders)");
      CheckPieces(context, path, std::string(match.Rest), "in a folder path");
      return;
    case TFolderBase::SystemDrive: {
      // "操作系统\默认安装目录" and the like: a misspelt prefix falls through to the system drive.
      const std::vector<std::string> pieces = SplitText(std::string(match.Rest), "\\");
      if (!pieces.empty()) {
        // The words of the prefixes below 操作系统; a prefix misspelt by up to half its letters
        // is far likelier than a folder so named at the root of the system drive.
        const std::string near =
            ClosestName(GbkToUtf8(pieces.front()), {"默认安装文件夹", "Program Files", "Windows", "Documents and Settings"}, 2);
        if (!near.empty()) {
          context.Error(path, quoted + " names a folder on the system drive (C:\\" + GbkToUtf8(pieces.front()) +
                                  ") (did you mean 操作系统\\" + near + "?)");
          return;
        }
      }
      [[fallthrough]];
    }
    case TFolderBase::ProgramFiles:
    case TFolderBase::Windows:
      context.Warning(path, quoted + " lies outside the install folder: the uninstaller leaves what goes there");
      break;
    default:
      break;
  }
  // A prefix needs no backslash after it, so "操作系统\Program Files (x86)" is " (x86)" below
  // Program Files.
  if (!match.Rest.empty() && match.Rest.front() != '\\' && match.Base() != TFolderBase::SystemDrive) {
    context.Warning(path, "the prefix " + Quote(match.Rule->Prefix) + " is followed by " +
                              Quote(std::string(match.Rest.substr(0, gbk::Find(match.Rest, "\\")))) +
                              " without a backslash: that text names a folder below the prefix's");
  }
  CheckPieces(context, path, std::string(match.Rest), "in a folder path");
}

void CheckLocation(Context& context, const std::string& path, const std::string& gbkLocation) {
  const std::size_t backslash = gbk::Find(gbkLocation, "\\");
  const std::string first = gbkLocation.substr(0, backslash);
  const std::string rest = backslash == gbk::npos ? std::string() : gbkLocation.substr(backslash + 1);
  for (const vocabulary::WordSpec& word : vocabulary::LocationWords()) {
    if (gbk::EqualsIgnoreAsciiCase(first, Utf8ToGbk(word.Word))) {
      CheckPieces(context, path, rest, "in a shortcut location");
      return;
    }
  }
  static const ForeignWord kForeignLocations[] = {
      {"desktop", "桌面"},           {"{desktop}", "桌面"},         {"{userdesktop}", "桌面"},      {"{commondesktop}", "桌面"},
      {"$DESKTOP", "桌面"},          {"start menu", "开始菜单"},    {"startmenu", "开始菜单"},      {"programs", "开始菜单"},
      {"{group}", "开始菜单"},       {"{userprograms}", "开始菜单"}, {"{commonprograms}", "开始菜单"}, {"$SMPROGRAMS", "开始菜单"},
      {"$STARTMENU", "开始菜单"},    {"quick launch", "快速启动栏"}, {"quicklaunch", "快速启动栏"},   {"$QUICKLAUNCH", "快速启动栏"},
  };
  std::string instead;
  for (const ForeignWord& foreign : kForeignLocations) {
    if (gbk::EqualsIgnoreAsciiCase(first, foreign.Word)) instead = foreign.Instead;
  }
  std::vector<std::string> words;
  for (const vocabulary::WordSpec& word : vocabulary::LocationWords()) words.push_back(word.Word);
  if (instead.empty()) instead = ClosestName(GbkToUtf8(first), words);
  context.Error(path, (first.empty() ? std::string("no location word") : Quote(first) + " is not a location word") +
                          ", so the installer makes no shortcut; the location begins with 开始菜单 (the Start menu), 桌面 "
                          "(the desktop) or 快速启动栏 (the quick-launch bar)" +
                          (instead.empty() ? "" : " (did you mean " + instead + "?)"));
}

int CheckNamedFile(Context& context, const std::string& path, const std::string& gbkName, bool installed, bool exact,
                   const std::string& what) {
  const auto wanted = [&](std::uint8_t type) {
    return installed ? type == format::file_type::kFile : format::IsUnpackedByTheLoader(type);
  };
  const std::vector<format::TCOMPILE_FILE_DATA>& files = context.Settings().Files;
  int index = context.FindFile(gbkName, !exact);
  if (index < 0 && exact) {
    const int folded = context.FindFile(gbkName, true);
    if (folded >= 0) {
      context.Error(path, Quote(gbkName) + " is written otherwise than the FileName of " + context.FilePath(static_cast<std::size_t>(folded)) +
                              " (" + Quote(files[static_cast<std::size_t>(folded)].FileName) +
                              "): the installer follows " + what + " only when it is written exactly alike");
      return -1;
    }
  }
  if (index >= 0) {
    const format::TCOMPILE_FILE_DATA& file = files[static_cast<std::size_t>(index)];
    if (wanted(file.FileType)) return index;
    const std::string record = context.FilePath(static_cast<std::size_t>(index));
    if (installed) {
      context.Error(path, Quote(gbkName) + " is a support file (" + record + ", FileType " + std::to_string(file.FileType) +
                              "), which is unpacked while the installer runs and never installed: " + what +
                              " needs a file of FileType 0");
    } else {
      context.Error(path, Quote(gbkName) + " is a file to install (" + record +
                              "), which does not exist yet when the wizard reads it: give " + what +
                              " a support file (FileType 2) of its own");
    }
    return -1;
  }
  const std::string suggestion = DidYouMean(GbkToUtf8(gbkName), context.FileNamesOfType(installed ? 0 : 2));
  if (installed && IsFullPath(gbkName)) {
    // A path beside the package's own files is a file of the build that was left out or misspelt.
    const std::string folder = ExtractFilePath(gbkName);
    for (const format::TCOMPILE_FILE_DATA& file : files) {
      if (file.FileType == format::file_type::kFile && gbk::EqualsIgnoreAsciiCase(ExtractFilePath(file.FileName), folder)) {
        context.Error(path, Quote(gbkName) + " names no file of the package" + suggestion + ", though it lies among the " +
                                "package's files (" + Quote(folder) + "): the link would point at the build machine's path");
        return -1;
      }
    }
    context.Warning(path, Quote(gbkName) + " names no file of the package" + suggestion +
                              ": it stays as written, a path on the user's machine");
    return -1;
  }
  context.Error(path, Quote(gbkName) + " names no file of the package" + suggestion +
                          (installed ? "; " + what + " must name the FileName of a file to install (FileType 0) or a full path"
                                     : "; " + what + " must name the FileName of a support file (FileType 2)"));
  return -1;
}

}  // namespace checks

bool IsPlaceholder(const std::string& utf8) {
  return utf8.compare(0, std::string(vocabulary::kPlaceholderMark).size(), vocabulary::kPlaceholderMark) == 0;
}

std::string PlaceholderProblem(const std::string& utf8) {
  std::string what = utf8.substr(std::string(vocabulary::kPlaceholderMark).size());
  while (!what.empty() && what.front() == ' ') what.erase(0, 1);
  return "a value left by pkgtool new to fill in: " + what + " (replace it, or remove the entry)";
}

void CheckManifest(const BuildManifest& manifest, std::vector<ManifestNote>& notes) {
  checks::Context context(manifest, notes);
  checks::CheckSettings(context);
  checks::CheckFiles(context);
  checks::CheckRegistry(context);
  checks::CheckShortcuts(context);
  checks::CheckComponents(context);
}

}  // namespace pkgtool
