/*
 * Computes the extra values of the Windows uninstall entry from facts the caller supplies, without
 * touching the registry itself.
 */
#include "engine/UninstallEntry.h"

#include <cstdio>
#include <limits>

std::uint32_t EstimatedSizeKiB(std::uint64_t bytes) {
  // Rounds up through the remainder: 1025 bytes give 1 + 1 = 2 KiB, and 0 stays 0. Adding 1023
  // before dividing could overflow for sizes near the 64-bit limit.
  const std::uint64_t kib = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return kib > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(kib);
}

std::vector<TUninstallEntryValue> DeploymentEntryValues(const TUninstallEntryFacts& facts) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", facts.Year, facts.Month, facts.Day);
  // Always quoted, blank or not: the switch follows the path.
  const std::string quiet = "\"" + facts.UninstallerPath + "\" /S";
  return {
      {"InstallLocation", false, facts.InstallFolder, 0},
      {"EstimatedSize", true, std::string(), EstimatedSizeKiB(facts.InstalledBytes)},
      {"QuietUninstallString", false, quiet, 0},
      {"NoModify", true, std::string(), 1},
      {"NoRepair", true, std::string(), 1},
      {"InstallDate", false, date, 0},
  };
}
