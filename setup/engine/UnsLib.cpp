#include "engine/UnsLib.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "engine/SetupError.h"
#include "engine/UninstallEntry.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "text/GbkText.h"
#include "text/TextRoutines.h"
#include "win32/AdminOnlySecurity.h"
#include "win32/GbkWide.h"

namespace {

constexpr const char* kUninstallList = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A path that Windows runs as a command line: quoted when it holds a blank, so that no shorter
// prefix of it (C:\Program.exe for C:\Program Files\...) can be run instead.
std::string CommandPath(const std::string& path) {
  return path.find(' ') != std::string::npos ? "\"" + path + "\"" : path;
}

bool SetString(HKEY key, const char* name, const std::string& value) {
  std::wstring data = wintext::ToWide(value);
  return RegSetValueExW(key, wintext::ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const char* name, std::uint32_t value) {
  const DWORD data = value;
  return RegSetValueExW(key, wintext::ToWide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

// Whether `level` is the folder `kept` or a folder above it (ASCII case ignored, whole pieces).
bool IsSameOrAbove(const std::string& level, const std::string& kept) {
  const TStringList levelPieces = SplitText(level, "\\");
  const TStringList keptPieces = SplitText(kept, "\\");
  if (levelPieces.empty() || levelPieces.size() > keptPieces.size()) return false;
  for (std::size_t i = 0; i < levelPieces.size(); ++i) {
    if (!gbk::EqualsIgnoreAsciiCase(levelPieces[i], keptPieces[i])) return false;
  }
  return true;
}

}  // namespace

void TCustomUnsLib::CreateDirs(const std::string& folder) {
  TStringList pieces = SplitText(folder, "\\");
  // A UNC path keeps its leading backslashes on the first level.
  const bool unc = folder.rfind("\\\\", 0) == 0;
  std::string level = unc ? "\\\\" : "";
  std::vector<std::string> levels;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    level += (i == 0 ? "" : "\\") + pieces[i];
    if (i == 0 && level.size() == 2 && level[1] == ':') continue;  // the drive itself
    if (unc && i < 2) continue;  // the server and its share cannot be made
    levels.push_back(level);
  }
  // Folders are mostly made parent first, so the search for the innermost existing level starts
  // at the folder itself and usually stops at its parent.
  std::size_t missing = levels.size();
  while (missing > 0 && !DirectoryExists(levels[missing - 1])) --missing;
  for (std::size_t i = missing; i < levels.size(); ++i) {
    const bool protect = std::any_of(FProtectedFolders.begin(), FProtectedFolders.end(), [&](const std::string& kept) {
      return IsSameOrAbove(levels[i], kept);
    });
    std::optional<win32::TAdminOnlySecurity> security;
    if (protect) security.emplace(true);
    if (FBeforeCreating) FBeforeCreating(levels[i], true);
    // Only what was really created is recorded.
    if (CreateDirectoryW(wintext::ToWide(levels[i]).c_str(), security ? security->Attributes() : nullptr)) {
      AddFile(levels[i], 0, format::uns_kind::kFolder);
      continue;
    }
    const DWORD error = GetLastError();
    // Made by another program meanwhile: there, but not ours to remove.
    if (DirectoryExists(levels[i])) continue;
    // Nothing could be written into it anyway; saying so now names the folder and the cause,
    // where the first file in it would only meet "path not found".
    throw SetupError("无法创建文件夹“" + levels[i] + "”：" + SystemErrorText(error));
  }
}

void TCustomUnsLib::AddFile(const std::string& path, std::uint16_t flags, std::uint8_t kind) {
  FFileList.push_back({path, kind, flags});
}

void TCustomUnsLib::AddReg(const std::string& keyPath, const std::string& valueName) {
  FRegList.push_back({keyPath, valueName});
}

void TCustomUnsLib::RegisterUninstall(const std::string& uninstallerPath, const std::string& productName,
                                      const std::string& productVersion, const std::string& authorWebsite,
                                      const std::string& authorName, const std::string& uninstallKey,
                                      const std::string& installFolder) {
  FHead.ProductName = productName;
  FHead.UninstallKey = uninstallKey;
  UniqueRegKey key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wintext::ToWide(kUninstallList + uninstallKey).c_str(), 0, nullptr, 0,
                      KEY_WRITE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  SetString(key.Get(), "DisplayIcon", uninstallerPath);
  SetString(key.Get(), "DisplayName", productName + productVersion);
  SetString(key.Get(), "DisplayVersion", productVersion);
  SetString(key.Get(), "URLInfoAbout", authorWebsite);
  SetString(key.Get(), "Publisher", authorName);
  SetString(key.Get(), "UninstallString", CommandPath(uninstallerPath));
  SetString(key.Get(), "Install Dir", installFolder);
  SYSTEMTIME today;
  GetLocalTime(&today);
  const TUninstallEntryFacts facts{uninstallerPath, installFolder, FInstalledBytes, today.wYear, today.wMonth, today.wDay};
  for (const TUninstallEntryValue& value : DeploymentEntryValues(facts)) {
    if (value.IsNumber) {
      SetNumber(key.Get(), value.Name.c_str(), value.Number);
    } else {
      SetString(key.Get(), value.Name.c_str(), value.Text);
    }
  }
}

void TCustomUnsLib::SaveToFile(const std::string& logPath) {
  // Written from the recorder's own lists, without a copy of them: with tens of thousands of
  // files a copy would be the largest allocation of the whole run, made at its end.
  const format::Bytes bytes = format::WriteUninstallLog(FHead, FFileList, FRegList, format::ByteView(FExtra), FLangTexts);
  // The uninstaller believes only a log nobody else can change: the folder's rights, which for a
  // folder made under C:\ let every user modify what it holds, are not taken over.
  win32::TAdminOnlySecurity security(false);
  WriteFileReplacing(logPath, format::ByteView(bytes), security.Attributes(), [this](const std::string& temporary) {
    if (FBeforeCreating) FBeforeCreating(temporary, false);
  });
}
