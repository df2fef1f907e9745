#pragma once
// The uninstall recorder: what the install run creates, collected for the uninstaller, and the
// Windows uninstall entry. WriteUninstaller has it save the log beside the uninstaller.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "format/Bytes.h"
#include "format/UninstallFileList.h"
#include "format/UninstallLog.h"

class TCustomUnsLib {
 public:
  TCustomUnsLib() = default;
  virtual ~TCustomUnsLib() = default;
  TCustomUnsLib(const TCustomUnsLib&) = delete;
  TCustomUnsLib& operator=(const TCustomUnsLib&) = delete;

  // Creates the missing levels of `folder` (below its innermost existing one) and records every
  // level it creates (kind 1, flags 0), outermost first. Existing levels are not recorded. A level
  // that is one of the protected folders, or lies above one, is created with an access list of
  // its own that lets only the administrators and the system change it (win32/AdminOnlySecurity.h);
  // the others get their folder's. Throws SetupError naming the first level that cannot be
  // created, with the system's cause; the levels made before it stay, recorded.
  void CreateDirs(const std::string& folder);
  // The folders CreateDirs protects when it makes them: the install folder and the uninstaller's.
  void SetProtectedFolders(std::vector<std::string> folders) { FProtectedFolders = std::move(folders); }
  // Called with each folder CreateDirs is about to create (`folder` true) and each temporary file
  // SaveToFile is about to create, before it is made (the run's undo record notes them). It may
  // throw; nothing is made then. Empty: nobody is told.
  using TBeforeCreating = std::function<void(const std::string& path, bool folder)>;
  void SetBeforeCreating(TBeforeCreating observer) { FBeforeCreating = std::move(observer); }
  void AddFile(const std::string& path, std::uint16_t flags, std::uint8_t kind);
  void AddReg(const std::string& keyPath, const std::string& valueName);
  void SetTexts(const std::string& texts) { FLangTexts = texts; }

  // Counts bytes of files the run installed, for the entry's EstimatedSize.
  void CountInstalledBytes(std::uint64_t bytes) { FInstalledBytes += bytes; }

  // Puts product name and key into the head and writes the entry under HKEY_LOCAL_MACHINE's
  // uninstall list, with the values deployment tools read (UninstallEntry.h); a key that cannot
  // be opened or created is passed over silently.
  void RegisterUninstall(const std::string& uninstallerPath, const std::string& productName,
                         const std::string& productVersion, const std::string& authorWebsite,
                         const std::string& authorName, const std::string& uninstallKey,
                         const std::string& installFolder);
  // Writes the log with an access list that lets only the administrators and the system change
  // it, whatever its folder allows. Throws SetupError when the file cannot be written.
  void SaveToFile(const std::string& logPath);

  format::TUNS_HEAD_DATA FHead;
  format::UninstallFileList FFileList;  // compact: a large install records one entry per file
  std::vector<format::TUNS_REG_DATA> FRegList;
  format::Bytes FExtra;
  std::string FLangTexts;

 private:
  std::vector<std::string> FProtectedFolders;
  TBeforeCreating FBeforeCreating;
  std::uint64_t FInstalledBytes = 0;
};

class TUnsLib : public TCustomUnsLib {};

