#include "win32/LoadedModule.h"

#include "win32/GbkWide.h"

namespace {

// "X:\..." or "\\server\...". GBK lead bytes are never ASCII letters or separators, so looking at
// single bytes is safe here.
bool IsFullPath(const std::string& path) {
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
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

