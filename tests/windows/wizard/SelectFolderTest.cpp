// The browse dialog on a folder tree made for each test: the root's subfolders as nodes, opened
// on demand, each node's item id list freed with it, the user's pick (not the tree's own
// selection) writing the value as a name or a path, and the ways the dialog ends.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "wizard/SelectFolderForm.h"

namespace wizard_test {
namespace {

// The middle of a node's caption, in the tree's client pixels.
POINT CaptionMiddle(ui::TShellTreeView& tree, HTREEITEM item) {
  // Opens closed parents and scrolls, so that the node is on screen. TVM_GETITEMRECT fills nothing
  // in for a node that is out of view.
  SendMessageW(tree.Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  // The message takes the node in the rectangle's place.
  RECT rect{};
  // The handle is smaller than a RECT, so it fits in its first bytes. memcpy puts it there without
  // treating the RECT as another type.
  std::memcpy(&rect, &item, sizeof item);
  // TRUE asks for the text's rectangle alone. With FALSE it would be the whole row, whose middle
  // can lie beside the caption.
  SendMessageW(tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A press and release on the node's caption. The tree watches for a drag after the press until a
// button message arrives, so the release is queued first.
void Click(ui::TShellTreeView& tree, HTREEITEM item, UINT down, UINT up) {
  // Taken before any mouse message goes out, because finding the place can scroll the tree.
  POINT at = CaptionMiddle(tree, item);
  POINT screen = at;
  ClientToScreen(tree.Handle(), &screen);
  // The real cursor goes there too, so code that asks for the cursor's position and not the
  // message's sees the same point.
  SetCursorPos(screen.x, screen.y);
  PostMessageW(tree.Handle(), up, 0, MAKELPARAM(at.x, at.y));
  // A message sent to a window of the same thread runs at once, ahead of the queue, so the press
  // still comes before the release posted above it.
  SendMessageW(tree.Handle(), down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(at.x, at.y));
  // Empties the thread's queue, so the click has had its whole effect when the caller looks at the
  // dialog. It takes messages for other windows too: whatever must reach a later loop has to be
  // posted after Click returns.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void LeftClick(ui::TShellTreeView& tree, HTREEITEM item) { Click(tree, item, WM_LBUTTONDOWN, WM_LBUTTONUP); }
void RightClick(ui::TShellTreeView& tree, HTREEITEM item) { Click(tree, item, WM_RBUTTONDOWN, WM_RBUTTONUP); }

// Lists the children already in the tree, in tree order. A node that was never opened gives an
// empty list, whatever its folder holds.
std::vector<std::string> Captions(ui::TShellTreeView& tree, HTREEITEM item) {
  std::vector<std::string> captions;
  for (HTREEITEM child : tree.Children(item)) captions.push_back(tree.Caption(child));
  return captions;
}

// The control's own count, to hold against NodeCount(), which the tree object reports. The two
// differ if a node comes or goes without the object noticing.
std::size_t ItemsInTree(ui::TShellTreeView& tree) {
  return static_cast<std::size_t>(SendMessageW(tree.Handle(), TVM_GETCOUNT, 0, 0));
}

// Gives each test a real folder with five subfolders, one of them with a subfolder of its own, and
// one file. Tests make their dialog as a local variable, so it is gone before TearDown removes the
// folders.
class BrowseDialog : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    root = folder + "浏览文件夹";
    // Parents stand before their children, because CreateDirectoryW makes only the last part of a
    // path. The empty string makes the root itself.
    for (const char* inner : {"", "\\Beta", "\\alpha", "\\文档", "\\程序", "\\程序\\子目录", "\\空"}) {
      // Noted before it is made, so TearDown also covers a setup that stopped half way; removing a
      // folder that does not exist merely fails.
      made.push_back(root + inner);
      ASSERT_TRUE(CreateDirectoryW(wintext::ToWide(made.back()).c_str(), nullptr)) << made.back();
    }
    // Lies among the subfolders so that a tree listing files as well would be noticed.
    WriteFile("浏览文件夹\\说明.txt", "a file, not a folder");
  }
  void TearDown() override {
    WizardTest::TearDown();  // removes the file; the folders are still there
    // Backwards, children before parents, since RemoveDirectoryW takes only empty folders. The
    // file has to be gone by now for the same reason.
    for (auto made_folder = made.rbegin(); made_folder != made.rend(); ++made_folder) {
      RemoveDirectoryW(wintext::ToWide(*made_folder).c_str());
    }
    RemoveDirectoryW(wintext::ToWide(folder).c_str());
  }

  // The node reached from the root through `captions`, opening each node on the way.
  HTREEITEM Node(ui::TShellTreeView& tree, const std::vector<std::string>& captions) {
    // With no captions the loop does not run and the root node itself is the answer.
    HTREEITEM item = tree.RootNode();
    for (const std::string& caption : captions) {
      tree.Expand(item);
      HTREEITEM found = nullptr;
      for (HTREEITEM child : tree.Children(item)) {
        if (tree.Caption(child) == caption) found = child;
      }
      if (found == nullptr) {
        // ASSERT_ macros return without a value and so cannot stand in a function that returns
        // one. The failure is noted here, and callers check for null before using the node.
        ADD_FAILURE() << "no node " << caption;
        return nullptr;
      }
      item = found;
    }
    return item;
  }

  // As a member it outlives the dialogs, which are locals of the test bodies and need COM for the
  // shell's folders.
  ComApartment com;
  std::string root;  // without trailing backslash
  std::vector<std::string> made;
};

TEST_F(BrowseDialog, HasItsPlacesStylesAndBuiltInTexts) {
  TfrmSelectFolder dialog;
  // These are the design's 96-DPI figures, unscaled, so the test counts on windows being shown at
  // 96 DPI.
  EXPECT_EQ(dialog.ClientWidth(), 370);
  EXPECT_EQ(dialog.ClientHeight(), 328);
  EXPECT_EQ(dialog.Caption(), "浏览文件夹");
  EXPECT_EQ(dialog.Label1.Caption(), "在下列列表中选择一个文件夹，点击“确定”按钮");
  EXPECT_EQ(dialog.BitBtn1.Text(), "确定(&O)");
  EXPECT_EQ(dialog.BitBtn2.Text(), "取消(&C)");
  // Between the edit box and the buttons, in tab order too.
  EXPECT_GE(dialog.ShellTreeView1.Top(), dialog.Edit1.Top() + dialog.Edit1.Height());
  EXPECT_LE(dialog.ShellTreeView1.Top() + dialog.ShellTreeView1.Height(), dialog.BitBtn1.Top());
  const auto& order = dialog.Controls();
  // A control missing from the list gets the index past its end. If the tree were missing, the
  // second comparison below would fail, as no index is greater.
  auto at = [&](const ui::TControl& control) { return std::find(order.begin(), order.end(), &control) - order.begin(); };
  EXPECT_LT(at(dialog.Edit1), at(dialog.ShellTreeView1));
  EXPECT_LT(at(dialog.ShellTreeView1), at(dialog.BitBtn1));

  const LONG_PTR style = GetWindowLongPtrW(dialog.ShellTreeView1.Handle(), GWL_STYLE);
  EXPECT_NE(style & TVS_HASBUTTONS, 0);
  // Keeps the selected folder marked while the focus is in the edit box or on a button.
  EXPECT_NE(style & TVS_SHOWSELALWAYS, 0);
  // Without this style the top node has no button of its own.
  EXPECT_EQ(style & TVS_LINESATROOT, 0);
  EXPECT_EQ(style & TVS_EDITLABELS, 0);
  EXPECT_EQ(SendMessageW(dialog.ShellTreeView1.Handle(), TVM_GETINDENT, 0, 0), 19);
  EXPECT_EQ(dialog.Kind(), tfkFolder);
}

TEST_F(BrowseDialog, TakesItsTextsFromTheLanguagePack) {
  UseLanguagePack(
      "[Language]\r\n"
      "English=ENG\r\n"
      "[ENG]\r\n"
      "072=Browse for %s\r\n"
      "061=Pick a folder, then OK\r\n"
      "058=&OK\r\n"
      "040=&Cancel\r\n");
  // Before the dialog is made, whose texts are checked straight after its construction.
  engine->SelectLanguage("English");
  TfrmSelectFolder dialog;
  // The %s is filled with the product name that SetUp stored.
  EXPECT_EQ(dialog.Caption(), "Browse for 测试软件");
  EXPECT_EQ(dialog.Label1.Caption(), "Pick a folder, then OK");
  EXPECT_EQ(dialog.BitBtn1.Text(), "&OK");
  EXPECT_EQ(dialog.BitBtn2.Text(), "&Cancel");
}

TEST_F(BrowseDialog, ShowsTheRootOpenedWithItsSubfoldersInTheShellsOrder) {
  TfrmSelectFolder dialog;
  dialog.SetRoot(root);
  ui::TShellTreeView& tree = dialog.ShellTreeView1;
  HTREEITEM top = tree.RootNode();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(tree.Caption(top), "浏览文件夹");
  EXPECT_EQ(tree.Path(top), root);
  EXPECT_EQ(tree.Children(nullptr).size(), 0u);
  EXPECT_EQ(SendMessageW(tree.Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(top)), 0)
      << "one top node";

  std::vector<std::string> captions = Captions(tree, top);
  // Both lists are sorted, so this comparison is about which folders are there; their order is
  // checked separately below.
  std::vector<std::string> sorted = captions;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> subfolders{"Beta", "alpha", "文档", "程序", "空"};
  std::sort(subfolders.begin(), subfolders.end());
  EXPECT_EQ(sorted, subfolders) << "folders only";
  // By name without regard to case, as the shell lists folders; not in byte order.
  auto position = [&](const char* caption) { return std::find(captions.begin(), captions.end(), caption) - captions.begin(); };
  // In byte order "Beta" would come first, as "B" is 0x42 and "a" is 0x61.
  EXPECT_LT(position("alpha"), position("Beta"));

  EXPECT_EQ(tree.Selected(), nullptr);
  EXPECT_EQ(tree.NodeCount(), ItemsInTree(tree));
  // The root and its five subfolders. "子目录" is not counted, because its parent has not been
  // opened.
  EXPECT_EQ(tree.NodeCount(), 6u);

  // Icons from the system image list, asked for when the node is drawn.
  TVITEMW item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  item.hItem = top;
  ASSERT_TRUE(SendMessageW(tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // I_IMAGECALLBACK, the mark of an icon still to be asked for, is -1; an index from 0 up shows
  // that one was supplied.
  EXPECT_GE(item.iImage, 0);
  EXPECT_GE(item.iSelectedImage, 0);
  EXPECT_NE(SendMessageW(tree.Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
}

TEST_F(BrowseDialog, OpeningANodeAddsItsSubfoldersOnce) {
  TfrmSelectFolder dialog;
  dialog.SetRoot(root);
  ui::TShellTreeView& tree = dialog.ShellTreeView1;
  HTREEITEM programs = Node(tree, {"程序"});
  ASSERT_NE(programs, nullptr);
  EXPECT_TRUE(tree.HasButton(programs));
  EXPECT_TRUE(tree.Children(programs).empty()) << "children are asked for when the node opens";

  // As a click on the button opens it: the tree reports the opening, and the children come then.
  SendMessageW(tree.Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(programs));
  EXPECT_EQ(Captions(tree, programs), (std::vector<std::string>{"子目录"}));
  EXPECT_EQ(tree.Path(tree.Children(programs)[0]), root + "\\程序\\子目录");
  // A plain collapse keeps the children in the control, so the next opening meets a node that is
  // already filled.
  SendMessageW(tree.Handle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(programs));
  tree.Expand(programs);
  EXPECT_EQ(Captions(tree, programs), (std::vector<std::string>{"子目录"})) << "not added twice";

  HTREEITEM empty = Node(tree, {"空"});
  tree.Expand(empty);
  EXPECT_TRUE(tree.Children(empty).empty());
  EXPECT_FALSE(tree.HasButton(empty)) << "a folder found empty loses its button";
  EXPECT_EQ(tree.NodeCount(), ItemsInTree(tree));
}

TEST_F(BrowseDialog, NodesFreeTheirItemListsWithThemselves) {
  TfrmSelectFolder dialog;
  dialog.SetRoot(root);
  ui::TShellTreeView& tree = dialog.ShellTreeView1;
  // Opening "程序" on the way adds the seventh node. The handle kept here is that of "子目录", the last
  // caption, and it is no longer valid after the deletion below.
  HTREEITEM programs = Node(tree, {"程序", "子目录"});
  ASSERT_NE(programs, nullptr);
  ASSERT_EQ(tree.NodeCount(), 7u);

  SendMessageW(tree.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Node(tree, {"程序"})));
  EXPECT_EQ(tree.NodeCount(), 5u) << "a deleted node and its child";

  dialog.SetRoot(root + "\\程序");
  EXPECT_EQ(tree.Caption(tree.RootNode()), "程序");
  EXPECT_EQ(tree.NodeCount(), 2u) << "the nodes of the earlier root are gone";
  EXPECT_EQ(tree.NodeCount(), ItemsInTree(tree));

  // Goes straight to the control, past the tree object's methods, and deletes every node; the
  // object's count has to follow.
  SendMessageW(tree.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(tree.NodeCount(), 0u);
}

TEST_F(BrowseDialog, StartsAtTheDesktopAndLeavesTheTreeEmptyForAnUnknownRoot) {
  TfrmSelectFolder dialog;
  ui::TShellTreeView& tree = dialog.ShellTreeView1;
  ASSERT_NE(tree.RootNode(), nullptr);
  EXPECT_FALSE(tree.Caption(tree.RootNode()).empty());
  EXPECT_FALSE(tree.Children(tree.RootNode()).empty());

  dialog.SetRoot(root + "\\不存在");
  EXPECT_EQ(tree.RootNode(), nullptr);
  EXPECT_EQ(tree.NodeCount(), 0u);
  // An empty tree must not stop the user from typing a folder and confirming it.
  dialog.SetValue("D:\\手工输入");
  // Queued first, because ShowModal does not return until the dialog ends.
  PostClick(dialog.BitBtn1);
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(dialog.Value(), "D:\\手工输入");
}

enum class Pick { Mouse, RightClick, KeyDown };

struct PickCase {
  const char* what;
  TStartFolderKindEnum kind;
  Pick pick;
  std::vector<std::string> node;  // captions from the root; KeyDown presses Down after a click on it
  const char* value;  // "ROOT" at its start stands for the root's path
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.what; }

class BrowsePick : public BrowseDialog, public testing::WithParamInterface<PickCase> {};

TEST_P(BrowsePick, WritesTheNameOrPathOfTheUsersPick) {
  const PickCase& c = GetParam();
  TfrmSelectFolder dialog;
  dialog.SetRoot(root);
  dialog.SetKind(c.kind);
  // Differs from every expected value, so a pick that writes nothing fails the test.
  dialog.SetValue("C:\\原来的值");
  dialog.Show();
  ui::TShellTreeView& tree = dialog.ShellTreeView1;
  HTREEITEM node = Node(tree, c.node);
  ASSERT_NE(node, nullptr);
  switch (c.pick) {
    case Pick::Mouse:
      LeftClick(tree, node);
      break;
    case Pick::RightClick:
      RightClick(tree, node);
      break;
    case Pick::KeyDown:
      LeftClick(tree, node);
      // The click has selected the root, which is open, so Down moves to its first child, "alpha".
      SendMessageW(tree.Handle(), WM_KEYDOWN, VK_DOWN, 0);
      break;
  }
  std::string expected = c.value;
  // "ROOT\\文档" becomes the root's path followed by "\\文档". Cases of kind tfkStart expect a bare
  // name and pass unchanged.
  if (expected.compare(0, 4, "ROOT") == 0) expected = root + expected.substr(4);
  EXPECT_EQ(dialog.Value(), expected);
  EXPECT_EQ(dialog.Edit1.Text(), expected);
}

// The last argument names the tests after `what`, which therefore has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Picks, BrowsePick,
    testing::Values(PickCase{"FolderByMouse", tfkFolder, Pick::Mouse, {"文档"}, "ROOT\\文档"},
                    PickCase{"NestedFolderByMouse", tfkFolder, Pick::Mouse, {"程序", "子目录"}, "ROOT\\程序\\子目录"},
                    PickCase{"RootFolder", tfkFolder, Pick::Mouse, {}, "ROOT"},
                    PickCase{"FolderByKeyboard", tfkFolder, Pick::KeyDown, {}, "ROOT\\alpha"},
                    PickCase{"FolderByRightClick", tfkFolder, Pick::RightClick, {"空"}, "ROOT\\空"},
                    PickCase{"StartNameOfANestedFolder", tfkStart, Pick::Mouse, {"程序", "子目录"}, "子目录"},
                    PickCase{"StartNameOfTheRoot", tfkStart, Pick::Mouse, {}, "浏览文件夹"},
                    PickCase{"StartNameByKeyboard", tfkStart, Pick::KeyDown, {}, "alpha"},
                    PickCase{"StartNameByRightClick", tfkStart, Pick::RightClick, {"文档"}, "文档"}),
    [](const testing::TestParamInfo<PickCase>& param) { return std::string(param.param.what); });

enum class Ending { OkButton, EnterKey, CancelButton, EscapeKey, CloseBox };

struct EndingCase {
  const char* what;
  Ending ending;
  int result;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.what; }

class BrowseEnding : public BrowseDialog, public testing::WithParamInterface<EndingCase> {};

// The tree gets the focus first, which makes it select its first node by itself: that is no pick,
// and the value stays.
TEST_P(BrowseEnding, KeepsTheValueThroughTheTreesOwnSelection) {
  const EndingCase& c = GetParam();
  // Both kinds, since a wrongly written value would be a path for one and a name for the other.
  for (TStartFolderKindEnum kind : {tfkFolder, tfkStart}) {
    TfrmSelectFolder dialog;
    dialog.SetRoot(root);
    dialog.SetKind(kind);
    dialog.SetValue("D:\\原来的值");
    ui::TShellTreeView& tree = dialog.ShellTreeView1;
    // Runs inside ShowModal. The endings are posted, so they are handled by the dialog's own loop
    // once it is showing.
    dialog.OnShow = [&] {
      tree.SetFocus();
      switch (c.ending) {
        case Ending::OkButton:
          PostClick(dialog.BitBtn1);
          break;
        case Ending::EnterKey:
          // Posted to the tree, which has the focus, as a real key would be. Sent directly, it
          // would go past the message loop, where a dialog turns Enter and Escape into its
          // buttons.
          PostMessageW(tree.Handle(), WM_KEYDOWN, VK_RETURN, 0);
          break;
        case Ending::CancelButton:
          PostClick(dialog.BitBtn2);
          break;
        case Ending::EscapeKey:
          PostMessageW(tree.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
          break;
        case Ending::CloseBox:
          PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
          break;
      }
    };
    EXPECT_EQ(dialog.ShowModal(), c.result);
    // Makes sure the selection did happen; without it the unchanged value below would prove
    // nothing.
    EXPECT_EQ(tree.Selected(), tree.RootNode()) << "the tree selected its first node";
    EXPECT_EQ(dialog.Value(), "D:\\原来的值");
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, BrowseEnding,
                         testing::Values(EndingCase{"OkButton", Ending::OkButton, ui::mrOk},
                                         EndingCase{"EnterKey", Ending::EnterKey, ui::mrOk},
                                         EndingCase{"CancelButton", Ending::CancelButton, ui::mrCancel},
                                         EndingCase{"EscapeKey", Ending::EscapeKey, ui::mrCancel},
                                         EndingCase{"CloseBox", Ending::CloseBox, ui::mrCancel}),
                         [](const testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.what); });

// Cancel after a pick: the dialog ends with Cancel, so the page keeps its own text.
TEST_F(BrowseDialog, CancelAfterAPickEndsWithCancel) {
  TfrmSelectFolder dialog;
  dialog.SetRoot(root);
  dialog.SetValue("D:\\原来的值");
  ui::TShellTreeView& tree = dialog.ShellTreeView1;
  dialog.OnShow = [&] {
    LeftClick(tree, Node(tree, {"文档"}));
    // Posted after the click, whose loop empties the queue and would otherwise swallow the key
    // before ShowModal's loop saw it.
    PostMessageW(tree.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  };
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
  // Cancel does not put the old value back, so a caller must look at ShowModal's result before it
  // uses Value().
  EXPECT_EQ(dialog.Value(), root + "\\文档");
}

}  // namespace
}  // namespace wizard_test
