#include "ModuleFiles.h"

#include <windows.h>


#include <atomic>
#include <stdexcept>

#include "win32/GbkWide.h"

namespace moduletest {

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return wintext::ToGbk(std::wstring(buffer, length));
}

std::string NewTempName(const std::string& stem, const std::string& extension) {
  static std::atomic<unsigned> counter{0};
  return TempFolder() + stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) +
         extension;
}

std::string ResourceBytes(const char* name) {
  HRSRC resource = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (resource == nullptr) throw std::runtime_error(std::string("no resource ") + name);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
  return std::string(bytes, SizeofResource(nullptr, resource));
}

std::string ExtractModule(const char* name, const std::string& extension) {
  const std::string path = NewTempName(name, extension);
  WriteFileBytes(path, ResourceBytes(name));
  return path;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(wintext::ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

bool DeleteTempFile(const std::string& path) { return DeleteFileW(wintext::ToWide(path).c_str()) != 0; }

bool IsLoaded(const std::string& path) { return GetModuleHandleW(wintext::ToWide(path).c_str()) != nullptr; }

}  // namespace moduletest
