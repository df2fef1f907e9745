/*
 * Loads DLLs from places that are spelled out and keeps one counted reference to each in a
 * LoadedModule. Load takes a full path, LoadSystemLibrary a file name in the system folder, and
 * Containing finds the module around an address; each gives an empty owner on failure.
 * RestrictDllSearchToSystemFolder changes the search for the whole process, so it must run before
 * the loads it is to govern.
 */
#include "win32/LoadedModule.h"

#include "win32/GbkWide.h"

namespace {

// "X:\..." or "\\server\...". GBK lead bytes are never ASCII letters or separators, so looking at
// single bytes is safe here.
bool IsFullPath(const std::string& path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  // "C:\a" passes, while "C:a", relative to the current folder of drive C, fails on its third
  // character.
  if (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) {
    const char drive = path[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  }
  return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]);
}

}  // namespace

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept {
  if (this != &other) {
    Reset();
    module_ = other.module_;
    other.module_ = nullptr;
  }
  return *this;
}

LoadedModule LoadedModule::Load(const std::string& gbkPath) {
  if (!IsFullPath(gbkPath)) return LoadedModule();
  return LoadedModule(LoadLibraryW(wintext::ToWide(gbkPath).c_str()));
}

LoadedModule LoadedModule::Containing(const void* address) {
  HMODULE module = nullptr;
  // This flag alone still raises the module's reference count, which the FreeLibrary in Reset
  // balances.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(address), &module)) {
    return LoadedModule();
  }
  return LoadedModule(module);
}

FARPROC LoadedModule::Export(const char* name) const {
  return module_ == nullptr ? nullptr : GetProcAddress(module_, name);
}

void LoadedModule::Reset() noexcept {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}


namespace win32 {

void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault == nullptr || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

LoadedModule LoadSystemLibrary(const wchar_t* fileName) {
  HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Also reached when the file is missing or broken; the last error then comes from the second
  // attempt.
  if (module == nullptr) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return LoadedModule();
    module = LoadLibraryW((std::wstring(folder, length) + L"\\" + fileName).c_str());
  }
  return LoadedModule::Adopt(module);
}

}  // namespace win32
