#include "engine/ShellLinks.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>

#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "platform/SystemShell.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

struct MenuDestroy {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroy>;

std::string HresultText(HRESULT result) { return SystemErrorText(static_cast<DWORD>(result)); }

}  // namespace

std::string GetSpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(systemshell::GetFolderPath(GetActiveWindow(), csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::string();
  return GbkPathFromWindows(path);
}

void CreateShellLink(const std::string& folder, const std::string& linkFileName, const std::string& target,
                     const std::string& arguments, const std::string& description, const std::string& iconFile) {
  const std::string linkPath = folder + "\\" + linkFileName;
  // Declared first so that it goes last, after every interface of this call has been released.
  ComApartment apartment;
  ComPtr<IShellLinkW> link;
  HRESULT created =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid());
  if (FAILED(created) || !link) {
    throw SetupError("无法创建快捷方式“" + linkPath + "”：系统的快捷方式对象不可用（" + HresultText(created) + "）");
  }
  ComPtr<IPersistFile> persist;
  HRESULT queried = link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid());
  if (FAILED(queried) || !persist) {
    throw SetupError("无法保存快捷方式“" + linkPath + "”：系统的快捷方式对象不支持保存（" + HresultText(queried) +
                     "）");
  }

  // The results of the settings and of the save are not reported: the run goes on without the
  // link.
  link->SetShowCmd(SW_SHOWNORMAL);
  if (!iconFile.empty()) link->SetIconLocation(wintext::ToWide(iconFile).c_str(), 0);
  link->SetArguments(wintext::ToWide(arguments).c_str());
  link->SetDescription(wintext::ToWide(description).c_str());
  link->SetPath(wintext::ToWide(target).c_str());
  link->SetWorkingDirectory(wintext::ToWide(ExtractFilePath(target)).c_str());
  persist->Save(wintext::ToWide(linkPath).c_str(), FALSE);
}

std::string CreateUrlShortcut(const std::string& name, const std::string& url, const std::string& folder,
                              const std::string& iconFile) {
  std::string content = "[InternetShortcut]\r\nURL=" + url + "\r\n";
  if (!iconFile.empty()) content += "IconFile=" + iconFile + "\r\nIconIndex=0\r\n";
  const std::string path = folder + (EndsWithBackslash(folder) ? "" : "\\") + name + ".url";
  if (FileExists(path)) DeleteFileGbk(path);
  OutputFile file(path);
  file.Write(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  return path;
}

// The link is pinned through the verb its context menu offers ("锁定到任务栏" on a Chinese Windows
// 7; later Windows offer programs no such verb and Wine none at all, so nothing happens there).
// The menu is asked for here rather than through Shell.Application's FolderItem.Verbs, which does
// the same inside the shell: Wine's Verbs frees the item's identifier list before it hands the
// item (a pointer into that list) to GetUIObjectOf, a read of freed memory that crashed the
// 32-bit setup wherever the heap had already reused the block.
void PinToTaskbar(const std::string& linkPath) {
  const std::wstring pinVerb = wintext::ToWide("锁定到任务栏");
  constexpr UINT kFirstCommand = 1;
  constexpr UINT kLastCommand = 0x7FFF;

  ComApartment apartment;
  PIDLIST_ABSOLUTE parsed = nullptr;
  if (FAILED(systemshell::ParseDisplayName(wintext::ToWide(linkPath).c_str(), nullptr, &parsed, 0, nullptr)) ||
      parsed == nullptr) {
    return;
  }
  const UniquePidl itemList(parsed);
  ComPtr<IShellFolder> folder;
  PCUITEMID_CHILD item = nullptr;  // points into itemList, which outlives every use of it
  if (FAILED(systemshell::BindToParent(itemList.get(), IID_IShellFolder, folder.ReceiveVoid(), &item)) || !folder) {
    return;
  }
  ComPtr<IContextMenu> menu;
  if (FAILED(folder->GetUIObjectOf(nullptr, 1, &item, IID_IContextMenu, nullptr, menu.ReceiveVoid())) || !menu) {
    return;
  }
  const UniqueMenu popup(CreatePopupMenu());
  if (!popup || FAILED(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, CMF_NORMAL))) return;

  const int count = GetMenuItemCount(popup.get());
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
    info.dwTypeData = text;
    info.cch = static_cast<UINT>(std::size(text));
    if (!GetMenuItemInfoW(popup.get(), static_cast<UINT>(i), TRUE, &info) || (info.fType & MFT_SEPARATOR) != 0) {
      continue;
    }
    if (info.wID < kFirstCommand || info.wID > kLastCommand) continue;
    if (std::wstring(text).find(pinVerb) == std::wstring::npos) continue;
    CMINVOKECOMMANDINFO invoke = {};
    invoke.cbSize = sizeof invoke;
    invoke.lpVerb = MAKEINTRESOURCEA(info.wID - kFirstCommand);
    invoke.nShow = SW_SHOWNORMAL;
    menu->InvokeCommand(&invoke);
    return;
  }
}
