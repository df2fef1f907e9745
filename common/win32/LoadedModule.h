#pragma once
// The owner of a loaded module (DLL), and where the programs' DLLs come from. Modules are loaded
// by full path only ("X:\..." or "\\server\..."), or from the system folder: a bare or relative
// name would make Windows search its DLL path, which starts beside the program.

#include <windows.h>

#include <string>

// One reference to a loaded module, released (FreeLibrary) with its owner. Move-only.
class LoadedModule {
 public:
  LoadedModule() = default;
  ~LoadedModule() { Reset(); }
  LoadedModule(LoadedModule&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
  LoadedModule& operator=(LoadedModule&& other) noexcept;
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // Loads the module at `gbkPath`; empty when the path is not a full path or loading fails.
  static LoadedModule Load(const std::string& gbkPath);
  // Takes over one reference the caller holds (from LoadLibrary); null gives an empty owner.
  static LoadedModule Adopt(HMODULE module) { return LoadedModule(module); }
  // A new reference to the module that holds `address`; empty when there is none.
  static LoadedModule Containing(const void* address);

  HMODULE Get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  // Gives up ownership: the module stays loaded until the program ends.
  HMODULE Release() noexcept {
    HMODULE module = module_;
    module_ = nullptr;
    return module;
  }
  // The export `name`, or null.
  FARPROC Export(const char* name) const;
  void Reset() noexcept;

 private:
  explicit LoadedModule(HMODULE module) : module_(module) {}
  HMODULE module_ = nullptr;
};

namespace win32 {

// Windows looks for some DLLs in the program's own folder first, and the programs run from
// download folders or folders others may write to. Called first thing in a program's entry, before
// anything else is loaded: restricts the DLL search to the system folder (SetDefaultDllDirectories
// arrived with a 2011 update, so it is looked up; without it, SetDllDirectoryW(L"") at least takes
// the current folder out). A program imports only DLLs Windows always takes from the system folder.
void RestrictDllSearchToSystemFolder();

// Loads `fileName` ("shell32.dll") from the system folder, never from anywhere else: by name
// with the search limited to the system folder, so a side-by-side version the manifest selects
// (common controls 6) still applies; where the search cannot be limited (Windows 7 without its
// 2011 update), by its full path. Empty when it cannot be loaded (GetLastError says why).
LoadedModule LoadSystemLibrary(const wchar_t* fileName);

}  // namespace win32
