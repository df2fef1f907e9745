#pragma once
// The values of the Windows uninstall entry that deployment tools and the list of installed
// programs read beside the seven the recorder has always written (DisplayIcon, DisplayName,
// DisplayVersion, URLInfoAbout, Publisher, UninstallString, "Install Dir"):
//
//   InstallLocation       REG_SZ     the install folder, under the name Windows and winget read
//   EstimatedSize         REG_DWORD  KiB of the files the run installed, rounded up
//   QuietUninstallString  REG_SZ     "<uninstaller>" /S: the removal without a question
//   NoModify, NoRepair    REG_DWORD  1: the entry offers removal only
//   InstallDate           REG_SZ     yyyymmdd, the local date of the run
//
// An upgrade writes the same key again, so each value is written on every run. Pure: the
// registry is written by the recorder (UnsLib).

#include <cstdint>
#include <string>
#include <vector>

struct TUninstallEntryValue {
  std::string Name;
  bool IsNumber = false;   // REG_DWORD when true, else REG_SZ
  std::string Text;        // GBK
  std::uint32_t Number = 0;
};

struct TUninstallEntryFacts {
  std::string UninstallerPath;
  std::string InstallFolder;
  std::uint64_t InstalledBytes = 0;
  int Year = 0, Month = 0, Day = 0;  // the local date of the run
};

std::vector<TUninstallEntryValue> DeploymentEntryValues(const TUninstallEntryFacts& facts);

// KiB, rounded up, at most the largest 32-bit number.
std::uint32_t EstimatedSizeKiB(std::uint64_t bytes);
