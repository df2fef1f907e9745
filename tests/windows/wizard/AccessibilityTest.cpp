// What a screen reader reads of the wizard: the tree oleacc gives for each page (in-process, as
// Wine's oleacc answers it), with every text the page paints, the check boxes named by their
// captions and ticked or not, and the keyboard's way to them (focus shown, access keys).

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/Sysfunc.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "win32/LoadedModule.h"
#include "wizard/AdditionForm.h"
#include "wizard/FinishInsForm.h"
#include "wizard/PageClasses.h"
#include "wizard/SetupForm.h"
#include "wizard/StartFolderForm.h"
#include "wizard/ui/Accessible.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Timer.h"

namespace wizard_test {
namespace {

constexpr IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// oleacc.dll as a screen reader uses it, loaded from the system folder: it is not among the DLLs
// Windows always takes from there, so no program here imports it.
struct TReader {
  HRESULT(WINAPI* ObjectFromWindow)(HWND, DWORD, REFIID, void**) = nullptr;
  HRESULT(WINAPI* Children)(IAccessible*, LONG, LONG, VARIANT*, LONG*) = nullptr;
};

const TReader& Reader() {
  static const TReader reader = [] {
    TReader found;
    LoadedModule oleacc = win32::LoadSystemLibrary(L"oleacc.dll");
    found.ObjectFromWindow = reinterpret_cast<decltype(found.ObjectFromWindow)>(
        reinterpret_cast<void*>(oleacc.Export("AccessibleObjectFromWindow")));
    found.Children = reinterpret_cast<decltype(found.Children)>(reinterpret_cast<void*>(oleacc.Export("AccessibleChildren")));
    (void)oleacc.Release();
    return found;
  }();
  return reader;
}

HRESULT ObjectFromWindow(HWND window, DWORD object, REFIID iid, void** result) {
  return Reader().ObjectFromWindow != nullptr ? Reader().ObjectFromWindow(window, object, iid, result) : E_FAIL;
}

HRESULT ChildrenOf(IAccessible* container, LONG start, LONG count, VARIANT* children, LONG* got) {
  return Reader().Children != nullptr ? Reader().Children(container, start, count, children, got) : E_FAIL;
}

// One node of the tree a screen reader walks.
struct Node {
  long role = 0;
  std::string name;  // GBK
  long state = 0;
  bool operator==(const Node& other) const { return role == other.role && name == other.name; }
};

std::string ToGbk(BSTR text) { return text == nullptr ? std::string() : wintext::ToGbk(std::wstring(text, SysStringLen(text))); }

Node Describe(IAccessible& object, const VARIANT& child) {
  Node node;
  Variant role;
  if (SUCCEEDED(object.get_accRole(child, role.Get())) && role.Value().vt == VT_I4) node.role = role.Value().lVal;
  Bstr name;
  if (SUCCEEDED(object.get_accName(child, name.Receive()))) node.name = ToGbk(name.Get());
  Variant state;
  if (SUCCEEDED(object.get_accState(child, state.Get())) && state.Value().vt == VT_I4) node.state = state.Value().lVal;
  return node;
}

// Every node below `object`, depth first, as AccessibleChildren hands them out.
void Walk(IAccessible& object, std::vector<Node>& nodes, int depth = 0) {
  long count = 0;
  // Some of Windows' own objects (Wine's of several standard controls) do not count children.
  if (object.get_accChildCount(&count) != S_OK || count <= 0 || depth > 8) return;
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  for (VARIANT& child : children) VariantInit(&child);
  long got = 0;
  ASSERT_TRUE(SUCCEEDED(ChildrenOf(&object, 0, count, children.data(), &got)));
  for (long i = 0; i < got; ++i) {
    VARIANT& child = children[static_cast<std::size_t>(i)];
    if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
      ComPtr<IAccessible> inner;
      if (SUCCEEDED(child.pdispVal->QueryInterface(kIAccessible, inner.ReceiveVoid()))) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        nodes.push_back(Describe(*inner.Get(), self));
        Walk(*inner.Get(), nodes, depth + 1);
      }
    } else if (child.vt == VT_I4) {
      nodes.push_back(Describe(object, child));
    }
    VariantClear(&child);
  }
}

std::vector<Node> TreeOf(HWND window) {
  ComPtr<IAccessible> root;
  EXPECT_EQ(ObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIAccessible, root.ReceiveVoid()), S_OK);
  std::vector<Node> nodes;
  if (root) Walk(*root.Get(), nodes);
  return nodes;
}

const Node* Find(const std::vector<Node>& nodes, const std::string& name) {
  for (const Node& node : nodes) {
    if (node.name == name) return &node;
  }
  return nullptr;
}

class Accessibility : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    MsgCaption = "测试软件";
    // The closing question at the end of a modal run is answered Yes.
    SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDYES; });
    RegisterPageClasses();
  }
  void TearDown() override {
    UnregisterPageClasses();
    SetMessageBoxHook(nullptr);
    MsgCaption.clear();
    WizardTest::TearDown();
  }
  void ListEveryPage() {
    for (const char* page : {page_names::kWelcome, page_names::kAgreement, page_names::kReadme, page_names::kStartMenu,
                             page_names::kComponents, page_names::kInstallFolder, page_names::kTasks, page_names::kReady,
                             page_names::kProgress, page_names::kFinish}) {
      AddSetting(page, "", "", format::info_kind::kPageList);
    }
  }
};

// Every label a page shows is in the tree, with its text as name and the role of static text (a
// link's of a link); the captions of check boxes name their boxes instead.
TEST_F(Accessibility, EveryPageShowsEachPaintedTextWithItsRole) {
  ListEveryPage();
  AddSetting(page_names::kWelcome, "公司名称", "示例软件有限公司", format::info_kind::kPage);
  AddSetting(page_names::kWelcome, "网址链接", "http://www.example.test/", format::info_kind::kPage);
  AddSetting(page_names::kStartMenu, "显示用户设置选项", "是", format::info_kind::kPage);
  AddSetting(page_names::kFinish, "启动应用程序", "运行测试软件,C:\\app.exe", format::info_kind::kPage);
  AddSetting("", "作者名称", "示例公司", format::info_kind::kGeneral);
  engine->InitProcessParms();
  engine->FParms.DesktopIcon = true;
  engine->FParms.InstallDir = "C:\\App";
  TFrmSetup frame;
  frame.Show();
  for (int row = 0; row < TFrmSetup::kRowCount; ++row) {
    TfrmBasePage* page = frame.PageOf(row);
    ASSERT_NE(page, nullptr);
    // The progress page would install: it is only shown.
    if (row == TFrmSetup::kProgressRow) {
      for (int other = 0; other < TFrmSetup::kRowCount; ++other) frame.PageOf(other)->SetVisible(other == row);
    } else {
      frame.ShowPage(row);
    }
    const std::vector<Node> tree = TreeOf(frame.Handle());
    std::vector<const ui::TLabel*> labels;
    const auto collect = [&](const ui::TWinControl& parent, const auto& self) -> void {
      for (const ui::TControl* control : parent.Controls()) {
        if (const auto* label = dynamic_cast<const ui::TLabel*>(control)) {
          if (label->Visible() && !label->ShownText().empty()) labels.push_back(label);
        } else if (const auto* window = dynamic_cast<const ui::TWinControl*>(control)) {
          if (window->Visible()) self(*window, self);
        }
      }
    };
    collect(*page, collect);
    ASSERT_FALSE(labels.empty()) << "row " << row;
    for (const ui::TLabel* label : labels) {
      const std::string text = wintext::ToGbk(ui::WithoutAccessKeyMarks(label->ShownText()));
      const Node* node = Find(tree, text);
      ASSERT_NE(node, nullptr) << "row " << row << ": " << text;
      const long role = label->CaptionOf() != nullptr ? ROLE_SYSTEM_CHECKBUTTON
                        : label->HandCursor             ? ROLE_SYSTEM_LINK
                                                        : ROLE_SYSTEM_STATICTEXT;
      EXPECT_EQ(node->role, role) << "row " << row << ": " << text;
    }
    // The author link below the pages, and the buttons by their captions.
    const Node* author = Find(tree, "示例公司");
    ASSERT_NE(author, nullptr) << "row " << row;
    EXPECT_EQ(author->role, ROLE_SYSTEM_LINK);
    // Hidden pages say nothing.
    for (int other = 0; other < TFrmSetup::kRowCount; ++other) {
      if (other == row) continue;
      for (const ui::TControl* control : frame.PageOf(other)->Controls()) {
        const auto* label = dynamic_cast<const ui::TLabel*>(control);
        if (label == nullptr || label->ShownText().empty() || label->Caption() == "“%s”安装向导已完成安装") continue;
        const std::string text = wintext::ToGbk(ui::WithoutAccessKeyMarks(label->ShownText()));
        bool sharedText = false;  // the same text on the current page
        for (const ui::TLabel* shown : labels) sharedText = sharedText || shown->ShownText() == label->ShownText();
        if (!sharedText) {
          EXPECT_EQ(Find(tree, text), nullptr) << "row " << row << " shows row " << other << "'s " << text;
        }
      }
    }
  }
  frame.Hide();
}

TEST_F(Accessibility, CheckBoxesAreNamedByTheirCaptionsAndTellTheirTick) {
  engine->FParms.DesktopIcon = true;
  engine->FParms.QuickLaunchIcon = true;
  std::unique_ptr<TfrmAddition> page = MakePage<TfrmAddition>("TfrmAddition");
  ASSERT_NE(page, nullptr);
  page->Show();
  page->CheckBox2.SetChecked(false);
  const std::vector<Node> tree = TreeOf(page->Handle());
  const Node* desktop = Find(tree, "创建桌面快捷方式");
  const Node* quickLaunch = Find(tree, "创建快速启动栏快捷方式");
  ASSERT_NE(desktop, nullptr);
  ASSERT_NE(quickLaunch, nullptr);
  EXPECT_EQ(desktop->role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(quickLaunch->role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_NE(desktop->state & STATE_SYSTEM_CHECKED, 0);
  EXPECT_EQ(quickLaunch->state & STATE_SYSTEM_CHECKED, 0);
  // The caption is said once, by the box.
  EXPECT_EQ(std::count(tree.begin(), tree.end(), *desktop), 1);

  // The box's own object, as a reader gets it when the box takes the focus; its default action
  // turns it as a click does.
  ComPtr<IAccessible> box;
  ASSERT_EQ(ObjectFromWindow(page->CheckBox1.Handle(), static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                       box.ReceiveVoid()),
            S_OK);
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  EXPECT_EQ(Describe(*box.Get(), self).name, "创建桌面快捷方式");
  ASSERT_EQ(box->accDoDefaultAction(self), S_OK);
  ProcessMessages();
  EXPECT_FALSE(page->CheckBox1.Checked());
  EXPECT_FALSE(engine->FParms.DesktopIcon);
  EXPECT_EQ(Describe(*box.Get(), self).state & STATE_SYSTEM_CHECKED, 0);
  page->Hide();

  // Once the page is gone, a reader still holding the object is told so.
  page.reset();
  Bstr name;
  EXPECT_EQ(box->get_accName(self, name.Receive()), RPC_E_DISCONNECTED);
}

// A check box's caption holding an access key (a language pack's text) makes Alt and the letter
// turn the box; the caption label shows the focus rectangle while the box has the focus.
TEST_F(Accessibility, CheckBoxCaptionsGiveAccessKeysAndShowTheFocus) {
  UseLanguagePack("[Language]\r\nEnglish=ENG\r\n[ENG]\r\n050=Create a &desktop shortcut\r\n");
  engine->SelectLanguage("English");
  AddSetting(page_names::kTasks, "", "", format::info_kind::kPageList);
  engine->FParms.DesktopIcon = true;
  TFrmSetup frame;
  auto* tasks = dynamic_cast<TfrmAddition*>(frame.PageOf(TFrmSetup::kTasksRow));
  ASSERT_NE(tasks, nullptr);
  EXPECT_EQ(tasks->CheckBox1.Text(), "Create a &desktop shortcut");
  bool focusShown = false;
  bool keptFocus = false;
  int focusPixels = 0;  // pixels of the caption's edge that the focus rectangle changed
  ui::TTimer keys(frame);
  keys.SetInterval(20);
  int step = 0;
  keys.SetOnTimer([&] {
    switch (step++) {
      case 0:
        frame.bNextClick();  // the tasks page
        break;
      case 1:
        // Alt+D. Other tests' windows on the same screen can take the activation, and with it
        // the focus, from this one: the key then goes to the wizard itself.
        PostMessageW(GetFocus() != nullptr ? GetFocus() : frame.Handle(), WM_SYSCHAR, L'd', 1 << 29);
        break;
      case 2:
        tasks->CheckBox1.SetFocus();
        // Focus rectangles shown, as after the first key.
        SendMessageW(frame.Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        break;
      case 3: {
        keptFocus = GetForegroundWindow() == frame.Handle();
        focusShown = tasks->CheckBox1.ShowsFocus();
        const RECT edge = tasks->Label3.TextArea();
        const TCapture focused(*tasks);
        frame.bNext.SetFocus();
        const TCapture unfocused(*tasks);
        for (int x = edge.left; x < edge.right; ++x) {
          if (focused.At(x, edge.top) != unfocused.At(x, edge.top)) ++focusPixels;
        }
        break;
      }
      default:
        keys.SetEnabled(false);
        frame.SetModalResult(ui::mrAbort);
    }
  });
  EXPECT_EQ(frame.ShowModal(), ui::mrAbort);
  EXPECT_FALSE(tasks->CheckBox1.Checked());
  EXPECT_FALSE(engine->FParms.DesktopIcon);
  // Only where the wizard kept the focus can the focus be judged.
  if (keptFocus) {
    EXPECT_TRUE(focusShown);
    EXPECT_GT(focusPixels, 0);
  }
}

}  // namespace
}  // namespace wizard_test
