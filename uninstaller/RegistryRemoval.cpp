#include "RegistryRemoval.h"

#include <windows.h>

#include <string_view>

#include "win32/Handles.h"
#include "RemovalPlan.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/RegistryRoots.h"

const char* const kUninstallList = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

bool Gone(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

TLeftover Failed(const std::string& item, LSTATUS status) {
  return {item, TLeftReason::Failed, static_cast<unsigned long>(status)};
}

// A string value's text, or nothing when it is missing or not text.
std::optional<std::string> ReadString(HKEY key, const std::string& name) {
  const std::wstring wideName = wintext::ToWide(name);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size / sizeof(wchar_t));
  while (!data.empty() && data.back() == L'\0') data.pop_back();
  return wintext::ToGbk(data);
}

// A command line that starts exactly `path`: the path alone, or in double quotes.
bool StartsExactly(std::string text, const std::string& path) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return SamePath(text, path);
}

// The uninstall entry's key under HKEY_LOCAL_MACHINE; empty for a key name that names none (the
// list itself is never a target: a name of nothing but backslashes).
std::string EntrySubkey(const std::string& uninstallKey) {
  const std::string name = JoinPathList(SplitText(uninstallKey, "\\"));
  return name.empty() ? std::string() : kUninstallList + name;
}

}  // namespace

TRegValueText ReadRegEntryValue(const format::TUNS_REG_DATA& entry) {
  TRegValueText value;
  const TRegLocation location = LocateKey(entry.KeyPath);
  UniqueRegKey key;
  if (RegOpenKeyExW(win32::RootKeyByName(location.RootName), wintext::ToWide(location.Subkey).c_str(), 0,
                    KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return value;
  }
  const std::string name = entry.ValueName == "@" ? std::string() : entry.ValueName;
  value.Present = RegQueryValueExW(key.Get(), wintext::ToWide(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
                  ERROR_SUCCESS;
  if (const std::optional<std::string> text = ReadString(key.Get(), name)) {
    value.IsText = true;
    value.Text = *text;
  }
  return value;
}

std::string RecordedInstallFolder(const std::string& uninstallKey, const std::string& program) {
  const std::string subkey = EntrySubkey(uninstallKey);
  if (subkey.empty()) return std::string();
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wintext::ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE, key.Receive()) !=
      ERROR_SUCCESS) {
    return std::string();
  }
  const std::optional<std::string> command = ReadString(key.Get(), "UninstallString");
  if (command && !StartsExactly(*command, program)) return std::string();
  return ReadString(key.Get(), "Install Dir").value_or(std::string());
}

std::string RegItemText(const format::TUNS_REG_DATA& entry) {
  return entry.ValueName.empty() ? entry.KeyPath : entry.KeyPath + "\\" + entry.ValueName;
}

std::optional<TLeftover> RemoveRegEntry(const format::TUNS_REG_DATA& entry) {
  const TRegLocation location = LocateKey(entry.KeyPath);
  // The same table the installer writes with.
  const HKEY root = win32::RootKeyByName(location.RootName);
  const std::wstring subkey = wintext::ToWide(location.Subkey);
  const std::string item = RegItemText(entry);
  UniqueRegKey key;
  if (!entry.ValueName.empty()) {
    LSTATUS status = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_SET_VALUE, key.Receive());
    if (Gone(status)) return std::nullopt;
    if (status != ERROR_SUCCESS) return Failed(item, status);
    const std::wstring name = entry.ValueName == "@" ? std::wstring() : wintext::ToWide(entry.ValueName);
    status = RegDeleteValueW(key.Get(), name.c_str());
    if (status == ERROR_SUCCESS || Gone(status)) return std::nullopt;
    return Failed(item, status);
  }
  if (location.Subkey.empty()) return std::nullopt;
  LSTATUS status = RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, key.Receive());
  if (Gone(status)) return std::nullopt;
  if (status != ERROR_SUCCESS) return Failed(item, status);
  DWORD subkeys = 0;
  DWORD values = 0;
  status = RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return Failed(item, status);
  if (subkeys != 0 || values != 0) return TLeftover{item, TLeftReason::NotEmpty, 0};
  key.Reset();
  status = RegDeleteKeyW(root, subkey.c_str());
  if (status == ERROR_SUCCESS || Gone(status)) return std::nullopt;
  return Failed(item, status);
}

void RemoveRunValue(const std::string& path) {
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wintext::ToWide(kRunKey).c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                    key.Receive()) != ERROR_SUCCESS) {
    return;
  }
  const std::string name = ExtractFileName(path);
  const std::optional<std::string> command = ReadString(key.Get(), name);
  if (command && StartsExactly(*command, path)) RegDeleteValueW(key.Get(), wintext::ToWide(name).c_str());
}

std::optional<TLeftover> RemoveUninstallEntry(const std::string& uninstallKey, const std::string& program) {
  const std::string entrySubkey = EntrySubkey(uninstallKey);
  if (entrySubkey.empty()) return std::nullopt;
  const std::string item = std::string("HKEY_LOCAL_MACHINE\\") + entrySubkey;
  const std::wstring subkey = wintext::ToWide(entrySubkey);
  UniqueRegKey key;
  LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0,
                                 KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS, key.Receive());
  if (Gone(status)) return std::nullopt;
  if (status != ERROR_SUCCESS) return Failed(item, status);
  const std::optional<std::string> command = ReadString(key.Get(), "UninstallString");
  if (command && !StartsExactly(*command, program)) return TLeftover{item, TLeftReason::OtherInstallation, 0};

  // Every value goes, whoever added it: the entry is this product's.
  for (;;) {
    // Value names are at most 16383 characters.
    std::wstring valueName(16384, L'\0');
    DWORD length = static_cast<DWORD>(valueName.size());
    status = RegEnumValueW(key.Get(), 0, valueName.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) return Failed(item, status);
    status = RegDeleteValueW(key.Get(), valueName.c_str());
    if (status != ERROR_SUCCESS) return Failed(item, status);
  }
  DWORD subkeys = 0;
  status = RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return Failed(item, status);
  if (subkeys != 0) return TLeftover{item, TLeftReason::NotEmpty, 0};
  key.Reset();
  status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, subkey.c_str());
  if (status == ERROR_SUCCESS || Gone(status)) return std::nullopt;
  return Failed(item, status);
}
