#include "wizard/ui/ShellTreeView.h"

#include <cstring>
#include <stdexcept>

#include "platform/SystemShell.h"
#include "win32/GbkWide.h"
#include "wizard/ui/BusyCursor.h"
#include "wizard/ui/CommonControls.h"

namespace ui {
namespace {

constexpr int kIndent = 19;

// Bytes of the list up to its terminating zero count, without the terminator.
std::size_t PidlBytes(const ITEMIDLIST* pidl) {
  std::size_t bytes = 0;
  const auto* at = reinterpret_cast<const BYTE*>(pidl);
  for (;;) {
    USHORT count;
    std::memcpy(&count, at + bytes, sizeof count);  // ids are not aligned
    if (count == 0) return bytes;
    bytes += count;
  }
}

UniquePidl EmptyPidl() {
  auto* pidl = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(sizeof(USHORT)));
  if (pidl == nullptr) throw std::bad_alloc();
  std::memset(pidl, 0, sizeof(USHORT));
  return UniquePidl(pidl);
}

// `parent` followed by the one-level `child`.
UniquePidl AppendPidl(const ITEMIDLIST* parent, const ITEMIDLIST* child) {
  const std::size_t parentBytes = PidlBytes(parent);
  const std::size_t childBytes = PidlBytes(child);
  auto* pidl = static_cast<BYTE*>(CoTaskMemAlloc(parentBytes + childBytes + sizeof(USHORT)));
  if (pidl == nullptr) throw std::bad_alloc();
  std::memcpy(pidl, parent, parentBytes);
  std::memcpy(pidl + parentBytes, child, childBytes);
  std::memset(pidl + parentBytes + childBytes, 0, sizeof(USHORT));
  return UniquePidl(reinterpret_cast<ITEMIDLIST*>(pidl));
}

// The last id of an absolute list; the list itself when it is empty (the desktop).
const ITEMIDLIST* LastId(const ITEMIDLIST* pidl) {
  const auto* at = reinterpret_cast<const BYTE*>(pidl);
  const BYTE* last = at;
  for (;;) {
    USHORT count;
    std::memcpy(&count, at, sizeof count);
    if (count == 0) return reinterpret_cast<const ITEMIDLIST*>(last);
    last = at;
    at += count;
  }
}

// Takes the text out of a display-name answer and frees what the shell allocated for it. The
// narrow forms are in the system's ANSI code page: that is how the shell wrote them.
std::wstring TakeStrRet(STRRET& name, const ITEMIDLIST* item) {
  switch (name.uType) {
    case STRRET_WSTR: {
      std::wstring text = name.pOleStr != nullptr ? name.pOleStr : L"";
      CoTaskMemFree(name.pOleStr);
      name.pOleStr = nullptr;
      return text;
    }
    case STRRET_OFFSET:
    case STRRET_CSTR: {
      const char* narrow = name.uType == STRRET_CSTR ? name.cStr : reinterpret_cast<const char*>(item) + name.uOffset;
      const int length = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
      if (length <= 1) return {};
      std::wstring text(static_cast<std::size_t>(length), L'\0');
      MultiByteToWideChar(CP_ACP, 0, narrow, -1, &text[0], length);
      text.resize(static_cast<std::size_t>(length - 1));
      return text;
    }
    default:
      return {};
  }
}

std::wstring DisplayName(IShellFolder& folder, const ITEMIDLIST* child, SHGDNF kind) {
  STRRET name{};
  if (FAILED(folder.GetDisplayNameOf(child, kind, &name))) return {};
  return TakeStrRet(name, child);
}

// The folder that holds the item of an absolute list, and the item's id in it.
bool BindToParent(const ITEMIDLIST* pidl, ComPtr<IShellFolder>& parent, const ITEMIDLIST*& child) {
  PCUITEMID_CHILD last = nullptr;
  if (FAILED(systemshell::BindToParent(pidl, IID_IShellFolder, parent.ReceiveVoid(), &last)) || !parent) return false;
  child = last;
  return true;
}

int SystemIcon(const ITEMIDLIST* pidl, UINT extra) {
  SHFILEINFOW info{};
  if (systemshell::GetFileInfo(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof info,
                     SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra) == 0) {
    return 0;
  }
  return info.iIcon;
}

}  // namespace

struct TShellTreeView::TNode {
  UniquePidl Pidl;  // absolute: from the desktop
  std::string Caption;
  bool HasSubfolders = false;
  bool ChildrenAdded = false;
  int Icon = -1;  // -1 until the tree first draws the node
  int OpenIcon = -1;
};

TShellTreeView::TShellTreeView(TWinControl& parent, const TBounds& bounds) : TWinControl(&parent, bounds, {}) {
  InitCommonControlClasses(ICC_TREEVIEW_CLASSES);
  CreateSystemWindow(WC_TREEVIEWW, WS_EX_CLIENTEDGE, WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS);
  SendMessageW(Handle(), TVM_SETINDENT, static_cast<WPARAM>(ScaleDesign(kIndent, Dpi())), 0);
  if (FAILED(systemshell::GetDesktopFolder(FDesktop.Receive())) || !FDesktop) {
    throw std::runtime_error("the shell's desktop folder cannot be opened");
  }
  // Any folder's answer carries the system image list, which the shell owns and the tree never
  // destroys.
  SHFILEINFOW info{};
  auto images = reinterpret_cast<HIMAGELIST>(systemshell::GetFileInfo(
      L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (images != nullptr) SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

void TShellTreeView::DpiChanged() {
  TWinControl::DpiChanged();
  if (Handle() != nullptr) SendMessageW(Handle(), TVM_SETINDENT, static_cast<WPARAM>(ScaleDesign(kIndent, Dpi())), 0);
}

TShellTreeView::~TShellTreeView() {
  OnChange = nullptr;
  // While this is still a TShellTreeView, so that the tree's reports reach HandleNotify.
  DeleteAllNodes();
}

void TShellTreeView::DeleteAllNodes() {
  if (Handle() != nullptr) SendMessageW(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  FNodes.clear();
}

void TShellTreeView::SetRoot(const std::string& root) {
  DeleteAllNodes();
  auto node = std::make_unique<TNode>();
  if (root.empty()) {
    node->Pidl = EmptyPidl();
  } else {
    ITEMIDLIST* parsed = nullptr;
    if (FAILED(systemshell::ParseDisplayName(wintext::ToWide(root).c_str(), nullptr, &parsed, 0, nullptr)) || parsed == nullptr) {
      return;
    }
    node->Pidl.reset(parsed);
  }
  ComPtr<IShellFolder> parent;
  const ITEMIDLIST* child = nullptr;
  if (!BindToParent(node->Pidl.get(), parent, child)) return;
  node->Caption = wintext::ToGbk(DisplayName(*parent.Get(), child, SHGDN_INFOLDER));
  node->HasSubfolders = true;
  HTREEITEM item = InsertNode(TVI_ROOT, std::move(node));
  if (item != nullptr) Expand(item);
}

HTREEITEM TShellTreeView::InsertNode(HTREEITEM parent, std::unique_ptr<TNode> node) {
  TNode* raw = node.get();
  std::wstring caption = wintext::ToWide(raw->Caption);
  FNodes.emplace(raw, std::move(node));
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  insert.item.pszText = &caption[0];
  insert.item.iImage = I_IMAGECALLBACK;
  insert.item.iSelectedImage = I_IMAGECALLBACK;
  insert.item.cChildren = raw->HasSubfolders ? 1 : 0;
  insert.item.lParam = reinterpret_cast<LPARAM>(raw);
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  if (item == nullptr) FNodes.erase(raw);
  return item;
}

TShellTreeView::TNode* TShellTreeView::NodeOf(HTREEITEM item) const {
  if (item == nullptr) return nullptr;
  TVITEMW query{};
  query.mask = TVIF_PARAM | TVIF_HANDLE;
  query.hItem = item;
  if (!SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return nullptr;
  auto found = FNodes.find(reinterpret_cast<const TNode*>(query.lParam));
  return found != FNodes.end() ? found->second.get() : nullptr;
}

void TShellTreeView::AddChildren(HTREEITEM item) {
  TNode* node = NodeOf(item);
  if (node == nullptr || node->ChildrenAdded) return;
  node->ChildrenAdded = true;
  TBusyCursor busy;
  ComPtr<IShellFolder> folder;
  bool any = false;
  if (PidlBytes(node->Pidl.get()) == 0) {
    FDesktop->QueryInterface(IID_IShellFolder, folder.ReceiveVoid());
  } else {
    FDesktop->BindToObject(node->Pidl.get(), nullptr, IID_IShellFolder, folder.ReceiveVoid());
  }
  ComPtr<IEnumIDList> children;
  // S_FALSE with no list: nothing to show (an empty drive, a folder that refused).
  if (folder && folder->EnumObjects(Handle(), SHCONTF_FOLDERS, children.Receive()) == S_OK && children) {
    for (;;) {
      ITEMIDLIST* next = nullptr;
      ULONG fetched = 0;
      if (children->Next(1, &next, &fetched) != S_OK || next == nullptr) break;
      UniquePidl child(next);
      auto childNode = std::make_unique<TNode>();
      childNode->Pidl = AppendPidl(node->Pidl.get(), child.get());
      childNode->Caption = wintext::ToGbk(DisplayName(*folder.Get(), child.get(), SHGDN_INFOLDER));
      const ITEMIDLIST* items[] = {child.get()};
      SFGAOF attributes = SFGAO_HASSUBFOLDER;
      childNode->HasSubfolders =
          SUCCEEDED(folder->GetAttributesOf(1, items, &attributes)) && (attributes & SFGAO_HASSUBFOLDER) != 0;
      if (InsertNode(item, std::move(childNode)) != nullptr) any = true;
    }
  }
  if (any) {
    // In the shell's order (folders by name, as Explorer lists them), not the order enumerated.
    // The tree's own sort, so that a comparison that contradicts itself cannot do harm.
    TVSORTCB sort{};
    sort.hParent = item;
    sort.lpfnCompare = CompareNodes;
    sort.lParam = reinterpret_cast<LPARAM>(folder.Get());
    SendMessageW(Handle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
  } else {
    // The shell guessed there were subfolders (it does for every folder it has not looked into).
    node->HasSubfolders = false;
    TVITEMW change{};
    change.mask = TVIF_CHILDREN | TVIF_HANDLE;
    change.hItem = item;
    change.cChildren = 0;
    SendMessageW(Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
  }
}

int CALLBACK TShellTreeView::CompareNodes(LPARAM first, LPARAM second, LPARAM folder) {
  const HRESULT order = reinterpret_cast<IShellFolder*>(folder)->CompareIDs(
      0, LastId(reinterpret_cast<const TNode*>(first)->Pidl.get()),
      LastId(reinterpret_cast<const TNode*>(second)->Pidl.get()));
  return FAILED(order) ? 0 : static_cast<short>(HRESULT_CODE(order));
}

void TShellTreeView::Expand(HTREEITEM item) {
  AddChildren(item);
  SendMessageW(Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

HTREEITEM TShellTreeView::RootNode() const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

HTREEITEM TShellTreeView::Selected() const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

std::vector<HTREEITEM> TShellTreeView::Children(HTREEITEM item) const {
  std::vector<HTREEITEM> children;
  if (item == nullptr) return children;
  auto child = reinterpret_cast<HTREEITEM>(
      SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
  while (child != nullptr) {
    children.push_back(child);
    child = reinterpret_cast<HTREEITEM>(
        SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
  }
  return children;
}

bool TShellTreeView::HasButton(HTREEITEM item) const {
  TVITEMW query{};
  query.mask = TVIF_CHILDREN | TVIF_HANDLE;
  query.hItem = item;
  return item != nullptr && SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) &&
         query.cChildren != 0;
}

std::string TShellTreeView::Caption(HTREEITEM item) const {
  const TNode* node = NodeOf(item);
  return node != nullptr ? node->Caption : std::string();
}

std::string TShellTreeView::Path(HTREEITEM item) const {
  const TNode* node = NodeOf(item);
  if (node == nullptr) return {};
  ComPtr<IShellFolder> parent;
  const ITEMIDLIST* child = nullptr;
  if (!BindToParent(node->Pidl.get(), parent, child)) return {};
  return wintext::ToGbk(DisplayName(*parent.Get(), child, SHGDN_FORPARSING));
}

void TShellTreeView::FillIcons(NMTVDISPINFOW& info) {
  TNode* node = FNodes.count(reinterpret_cast<const TNode*>(info.item.lParam)) != 0
                    ? reinterpret_cast<TNode*>(info.item.lParam)
                    : nullptr;
  if (node == nullptr) return;
  if ((info.item.mask & TVIF_IMAGE) != 0) {
    if (node->Icon < 0) node->Icon = SystemIcon(node->Pidl.get(), 0);
    info.item.iImage = node->Icon;
  }
  if ((info.item.mask & TVIF_SELECTEDIMAGE) != 0) {
    if (node->OpenIcon < 0) node->OpenIcon = SystemIcon(node->Pidl.get(), SHGFI_OPENICON);
    info.item.iSelectedImage = node->OpenIcon;
  }
  // Asked once per node; the tree keeps the answer.
  info.item.mask |= TVIF_DI_SETITEM;
}

void TShellTreeView::SelectByRightClick() {
  const DWORD position = GetMessagePos();
  TVHITTESTINFO hit{};
  hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ScreenToClient(Handle(), &hit.pt);
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (item == nullptr || (hit.flags & TVHT_ONITEM) == 0) return;
  FSelectingByRightClick = true;
  SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  FSelectingByRightClick = false;
}

bool TShellTreeView::HandleNotify(const NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case TVN_ITEMEXPANDINGW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      result = FALSE;
      if ((change.action & TVE_EXPAND) != 0) AddChildren(change.itemNew.hItem);
      return true;
    }
    case TVN_SELCHANGEDW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      result = 0;
      TTreeSelectCause cause = TTreeSelectCause::Other;
      if (change.action == TVC_BYMOUSE || FSelectingByRightClick) cause = TTreeSelectCause::Mouse;
      if (change.action == TVC_BYKEYBOARD) cause = TTreeSelectCause::Keyboard;
      if (OnChange) OnChange(cause);
      return true;
    }
    case TVN_DELETEITEMW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      FNodes.erase(reinterpret_cast<const TNode*>(change.itemOld.lParam));
      result = 0;
      return true;
    }
    case TVN_GETDISPINFOW:
      FillIcons(const_cast<NMTVDISPINFOW&>(reinterpret_cast<const NMTVDISPINFOW&>(header)));
      result = 0;
      return true;
    case NM_RCLICK:
      SelectByRightClick();
      result = 0;  // the default handling (WM_CONTEXTMENU) as well
      return true;
    default:
      return false;
  }
}

}  // namespace ui
