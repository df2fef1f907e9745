#pragma once
// The shell functions setup calls, taken from shell32.dll in the system folder.
//
// setup runs from download folders, where anything may lie beside it. Imported, shell32 would be
// bound before the program's first line runs, and what it forwards to (shcore.dll under Wine)
// looked for in the program's folder first. So it is loaded here, on first use, by its full path,
// once main has restricted the DLL search to the system folder, and kept until the program ends.
// Each call fails as the function itself fails when shell32 or the function is missing.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace systemshell {

LPWSTR* CommandLineToArgv(LPCWSTR commandLine, int* count);
BOOL ShellExecuteEx(SHELLEXECUTEINFOW* info);
HRESULT GetFolderPath(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
DWORD_PTR GetFileInfo(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);
HRESULT GetDesktopFolder(IShellFolder** folder);
HRESULT ParseDisplayName(LPCWSTR name, IBindCtx* context, PIDLIST_ABSOLUTE* pidl, SFGAOF query, SFGAOF* attributes);
HRESULT BindToParent(PCIDLIST_ABSOLUTE pidl, REFIID riid, void** parent, PCUITEMID_CHILD* last);

}  // namespace systemshell
