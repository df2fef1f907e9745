#include "platform/SystemShell.h"

#include <string>

#include "platform/UserInterfaceStart.h"
#include "win32/LoadedModule.h"

namespace systemshell {
namespace {

HMODULE Shell32() {
  static const HMODULE module = win32::LoadSystemLibrary(L"shell32.dll").Release();
  return module;
}

template <typename Function>
Function Lookup(const char* name) {
  const HMODULE module = Shell32();
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

LPWSTR* CommandLineToArgv(LPCWSTR commandLine, int* count) {
  static const auto function = Lookup<decltype(&::CommandLineToArgvW)>("CommandLineToArgvW");
  if (function != nullptr) return function(commandLine, count);
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL ShellExecuteEx(SHELLEXECUTEINFOW* info) {
  static const auto function = Lookup<decltype(&::ShellExecuteExW)>("ShellExecuteExW");
  // Verbs and shell extensions may be COM objects.
  PrepareUserInterface();
  if (function != nullptr) return function(info);
  SetLastError(ERROR_PROC_NOT_FOUND);
  return FALSE;
}

HRESULT GetFolderPath(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  static const auto function = Lookup<decltype(&::SHGetFolderPathW)>("SHGetFolderPathW");
  return function != nullptr ? function(owner, folder, token, flags, path) : E_NOTIMPL;
}

DWORD_PTR GetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  static const auto function = Lookup<decltype(&::SHGetFileInfoW)>("SHGetFileInfoW");
  return function != nullptr ? function(path, attributes, info, size, flags) : 0;
}

HRESULT GetDesktopFolder(IShellFolder** folder) {
  static const auto function = Lookup<decltype(&::SHGetDesktopFolder)>("SHGetDesktopFolder");
  if (function != nullptr) return function(folder);
  *folder = nullptr;
  return E_NOTIMPL;
}

HRESULT ParseDisplayName(LPCWSTR name, IBindCtx* context, PIDLIST_ABSOLUTE* pidl, SFGAOF query, SFGAOF* attributes) {
  static const auto function = Lookup<decltype(&::SHParseDisplayName)>("SHParseDisplayName");
  if (function != nullptr) return function(name, context, pidl, query, attributes);
  *pidl = nullptr;
  return E_NOTIMPL;
}

HRESULT BindToParent(PCIDLIST_ABSOLUTE pidl, REFIID riid, void** parent, PCUITEMID_CHILD* last) {
  static const auto function = Lookup<decltype(&::SHBindToParent)>("SHBindToParent");
  if (function != nullptr) return function(pidl, riid, parent, last);
  *parent = nullptr;
  return E_NOTIMPL;
}

}  // namespace systemshell
