#pragma once
// Registry entries the log names, the machine's Run value of an autorun file, and the Windows
// uninstall entry. No view flags: a 32-bit uninstaller sees the same registry view as the 32-bit
// installer that wrote the values.

#include <optional>
#include <string>

#include "Leftovers.h"
#include "format/UninstallLog.h"

// A value entry removes its value ("@": the key's default value). An entry with an empty value name
// removes its key, only when the key holds no values and no subkeys. Already gone counts as
// removed; an entry naming a root key itself removes nothing.
std::optional<TLeftover> RemoveRegEntry(const format::TUNS_REG_DATA& entry);

// Removes the value that the installer put into HKEY_LOCAL_MACHINE's Run key for the autorun file
// `path`: the value named by the file's name, and only while it still starts that file (a value of
// the same name that starts something else belongs to another program and stays).
void RemoveRunValue(const std::string& path);

// Removes the Windows uninstall entry `uninstallKey` (values and key) when it still belongs to
// this uninstaller: its "UninstallString" names `program` (quoted or not) or is missing. An empty
// key name removes nothing.
std::optional<TLeftover> RemoveUninstallEntry(const std::string& uninstallKey, const std::string& program);

// The value a value entry names: whether it is there and, if it holds text, the text.
struct TRegValueText {
  bool Present = false;
  bool IsText = false;
  std::string Text;
};
TRegValueText ReadRegEntryValue(const format::TUNS_REG_DATA& entry);

// The install folder that the Windows uninstall entry `uninstallKey` records ("Install Dir"),
// while the entry belongs to this uninstaller (as RemoveUninstallEntry decides); empty otherwise.
std::string RecordedInstallFolder(const std::string& uninstallKey, const std::string& program);

// The registry path shown for an entry in the closing message.
std::string RegItemText(const format::TUNS_REG_DATA& entry);

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" under HKEY_LOCAL_MACHINE, and the Run key.
extern const char* const kUninstallList;
extern const char* const kRunKey;
