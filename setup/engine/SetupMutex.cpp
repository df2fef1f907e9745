#include "engine/SetupMutex.h"

#include "win32/GbkWide.h"

std::wstring SetupMutexName(const std::string& uninstallKey) {
  // Object names may hold any character but the backslash, which separates the namespace.
  std::wstring key = wintext::ToWide(uninstallKey);
  for (wchar_t& c : key) {
    if (c == L'\\') c = L'_';
  }
  return L"SetupRuntime.Install." + key;
}

bool TSetupMutex::Acquire(const std::string& uninstallKey) {
  if (uninstallKey.empty()) return true;
  const std::wstring name = SetupMutexName(uninstallKey);
  const std::wstring global = L"Global\\" + name;
  handle_.Reset(CreateMutexW(nullptr, FALSE, global.c_str()));
  DWORD error = GetLastError();
  if (!handle_.Valid() && error == ERROR_ACCESS_DENIED) {
    // Another account's setup holds it (its access list keeps this one out), or this process
    // may not create Global names at all; only an existing mutex can be opened.
    UniqueHandle existing(OpenMutexW(SYNCHRONIZE, FALSE, global.c_str()));
    if (existing.Valid() || GetLastError() == ERROR_ACCESS_DENIED) return false;
    handle_.Reset(CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    error = GetLastError();
  }
  if (handle_.Valid() && error == ERROR_ALREADY_EXISTS) {
    handle_.Reset();
    return false;
  }
  // A mutex that cannot be made at all (out of resources) keeps nobody from installing.
  return true;
}
