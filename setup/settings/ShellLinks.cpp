#include "settings/ShellLinks.h"

#include <windows.h>

#include <oleauto.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>

#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "settings/SystemShell.h"
#include "settings/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

// A BSTR freed with SysFreeString.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(const std::wstring& text)
      : bstr_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~UniqueBstr() { SysFreeString(bstr_); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  BSTR Get() const { return bstr_; }
  BSTR* Receive() {
    SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
  }
  std::wstring Text() const { return bstr_ != nullptr ? std::wstring(bstr_, SysStringLen(bstr_)) : std::wstring(); }

 private:
  BSTR bstr_ = nullptr;
};

// A VARIANT cleared with VariantClear.
class UniqueVariant {
 public:
  UniqueVariant() { VariantInit(&variant_); }
  ~UniqueVariant() { VariantClear(&variant_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;

  static void FromText(UniqueVariant& out, const std::wstring& text) {
    VariantClear(&out.variant_);
    out.variant_.vt = VT_BSTR;
    out.variant_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  static void FromIndex(UniqueVariant& out, LONG index) {
    VariantClear(&out.variant_);
    out.variant_.vt = VT_I4;
    out.variant_.lVal = index;
  }
  const VARIANT& Get() const { return variant_; }

 private:
  VARIANT variant_;
};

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

void PinToTaskbar(const std::string& linkPath) {
  std::string folder = ExtractFilePath(linkPath);
  // The folder without its trailing backslash, except for a drive root ("C:\").
  if (folder.size() > 3 && EndsWithBackslash(folder)) folder.pop_back();
  const std::wstring pinVerb = wintext::ToWide("锁定到任务栏");

  ComApartment apartment;
  ComPtr<IShellDispatch5> shell;
  if (FAILED(CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_SERVER, IID_IShellDispatch5, shell.ReceiveVoid())) ||
      !shell) {
    return;
  }
  UniqueVariant folderName;
  UniqueVariant::FromText(folderName, wintext::ToWide(folder));
  ComPtr<Folder> shellFolder;
  if (shell->NameSpace(folderName.Get(), shellFolder.Receive()) != S_OK || !shellFolder) return;
  UniqueBstr itemName(wintext::ToWide(ExtractFileName(linkPath)));
  ComPtr<FolderItem> item;
  if (shellFolder->ParseName(itemName.Get(), item.Receive()) != S_OK || !item) return;
  ComPtr<FolderItemVerbs> verbs;
  if (FAILED(item->Verbs(verbs.Receive())) || !verbs) return;
  LONG count = 0;
  if (FAILED(verbs->get_Count(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    UniqueVariant index;
    UniqueVariant::FromIndex(index, i);
    ComPtr<FolderItemVerb> verb;
    if (FAILED(verbs->Item(index.Get(), verb.Receive())) || !verb) continue;
    UniqueBstr verbName;
    if (FAILED(verb->get_Name(verbName.Receive()))) continue;
    if (verbName.Text().find(pinVerb) != std::wstring::npos) verb->DoIt();
  }
}
