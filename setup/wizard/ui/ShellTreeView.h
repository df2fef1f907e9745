#pragma once
// A tree of the shell's folders, as the browse dialog shows it: one top node for the root (the
// desktop unless another folder is given), opened, and below it the folders the shell lists,
// sorted by the shell, with the shell's small icons (the open folder's icon on the selected node).
//
// A node's children are asked for the first time it is opened; whether it shows a button before
// then is the shell's guess (SFGAO_HASSUBFOLDER), and a node found empty loses its button. The
// tree does not follow later changes on disk.
//
// Each node owns its absolute item id list (PIDL, from the desktop), freed when the tree deletes
// the node and, for any the tree never reported, when the control goes. Needs COM on the thread
// (the program's ComApartment).

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "wizard/ui/WinControl.h"

namespace ui {

// What moved the selection: the user's click (left or right) or key, or anything else. A tree
// view also selects its first node by itself when it gets the focus with nothing selected, and
// moves the selection away from nodes it deletes; those are not the user's pick.
enum class TTreeSelectCause { Mouse, Keyboard, Other };

class TShellTreeView : public TWinControl {
 public:
  // An empty tree; SetRoot fills it. Throws std::runtime_error when the window or the shell's
  // desktop folder cannot be had.
  TShellTreeView(TWinControl& parent, const TBounds& bounds);
  ~TShellTreeView() override;
  void DpiChanged() override;

  // Shows `root` (a folder path, GBK; empty = the desktop) as the one top node, opened, with
  // nothing selected. A path the shell cannot parse leaves the tree empty.
  void SetRoot(const std::string& root);

  // Null when the tree is empty / nothing is selected.
  HTREEITEM RootNode() const;
  HTREEITEM Selected() const;
  // The nodes shown under `item` now (none before it was first opened).
  std::vector<HTREEITEM> Children(HTREEITEM item) const;
  // Adds the node's children when they were never asked for, then opens it.
  void Expand(HTREEITEM item);
  // Whether the node shows the button that opens it.
  bool HasButton(HTREEITEM item) const;

  // The node's name as its folder shows it (SHGDN_INFOLDER). Empty for no node.
  std::string Caption(HTREEITEM item) const;
  // The node's parsing name (SHGDN_FORPARSING): the path of a file-system folder, "::{CLSID}" for
  // a virtual one. Empty for no node or when the shell gives none.
  std::string Path(HTREEITEM item) const;

  // Nodes alive with their item id lists: equals the number of nodes in the tree.
  std::size_t NodeCount() const { return FNodes.size(); }

  // After every change of the selection, with what moved it.
  std::function<void(TTreeSelectCause cause)> OnChange;

 protected:
  bool HandleNotify(const NMHDR& header, LRESULT& result) override;

 private:
  struct TNode;

  // The shell's order of two nodes of one folder (`folder`, an IShellFolder*), for TVM_SORTCHILDRENCB.
  static int CALLBACK CompareNodes(LPARAM first, LPARAM second, LPARAM folder);
  TNode* NodeOf(HTREEITEM item) const;
  // Puts `node` into the tree under `parent` (TVI_ROOT for the top); null, and the node freed,
  // when the tree refuses.
  HTREEITEM InsertNode(HTREEITEM parent, std::unique_ptr<TNode> node);
  void AddChildren(HTREEITEM item);
  void DeleteAllNodes();
  void FillIcons(NMTVDISPINFOW& info);
  void SelectByRightClick();

  ComPtr<IShellFolder> FDesktop;
  std::unordered_map<const TNode*, std::unique_ptr<TNode>> FNodes;
  // A right click selects the node under it through TVM_SELECTITEM, which the tree reports as
  // TVC_UNKNOWN; this tells that report from the tree's own.
  bool FSelectingByRightClick = false;
};

}  // namespace ui
