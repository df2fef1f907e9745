#pragma once
// The owner of a loaded module (DLL). Modules are loaded by full path only ("X:\..." or
// "\\server\..."): a bare or relative name would make Windows search its DLL path.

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
  // A new reference to the module that holds `address`; empty when there is none.
  static LoadedModule Containing(const void* address);

  HMODULE Get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  // The export `name`, or null.
  FARPROC Export(const char* name) const;
  void Reset() noexcept;

 private:
  explicit LoadedModule(HMODULE module) : module_(module) {}
  HMODULE module_ = nullptr;
};
