// Window layer additions for the wizard: check boxes, the mouse over windowless controls, and
// when a modal form decides about a close request.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/Sysfunc.h"
#include "wizard/ui/Button.h"
#include "wizard/ui/BusyCursor.h"
#include "wizard/ui/CheckBox.h"
#include "wizard/ui/Edit.h"
#include "wizard/ui/ListView.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/Label.h"

namespace wizard_test {
namespace {

TEST(CheckBox, RaisesOnClickForEveryChangeOfStateAndOnlyThen) {
  ui::TForm form;
  ui::TCheckBox box(form, {10, 10, 14, 17});
  std::vector<bool> seen;
  box.OnClick = [&] { seen.push_back(box.Checked()); };
  EXPECT_FALSE(box.Checked());
  box.SetChecked(false);  // no change
  box.SetChecked(true);
  box.SetChecked(true);  // no change
  box.Toggle();
  SendMessageW(box.Handle(), BM_CLICK, 0, 0);  // the user's click turns it over itself
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(box.Checked());
  EXPECT_NE(GetWindowLongPtrW(box.Handle(), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(box.Text(), "");
}

TEST(MouseOver, WindowlessControlsHearThePointerComeAndGo) {
  ui::TForm form;
  form.SetClientSize(200, 100);
  ui::TLabel first(form, {10, 10, 50, 20}, "first");
  ui::TLabel second(form, {100, 10, 50, 20}, "second");
  std::vector<std::string> events;
  first.OnMouseEnter = [&] { events.push_back("enter first"); };
  first.OnMouseLeave = [&] { events.push_back("leave first"); };
  second.OnMouseEnter = [&] { events.push_back("enter second"); };
  second.OnMouseLeave = [&] { events.push_back("leave second"); };

  SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
  SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(25, 15));  // still over the first
  SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(110, 15));
  SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(80, 60));  // over no control
  SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 15));
  SendMessageW(form.Handle(), WM_MOUSELEAVE, 0, 0);  // out of the window
  EXPECT_EQ(events, (std::vector<std::string>{"enter first", "leave first", "enter second", "leave second",
                                              "enter first", "leave first"}));
}

TEST(MouseOver, AHandCursorControlSetsTheCursorOverItOnly) {
  ui::TForm form;
  form.SetClientSize(200, 100);
  form.Show();
  ui::TLabel link(form, {10, 10, 50, 20}, "link");
  link.HandCursor = true;
  ui::TLabel plain(form, {100, 10, 50, 20}, "plain");
  const auto cursorOver = [&](int x, int y) -> LRESULT {
    POINT point{x, y};
    ClientToScreen(form.Handle(), &point);
    SetCursorPos(point.x, point.y);
    SetCursor(nullptr);
    return SendMessageW(form.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(form.Handle()),
                        MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  };
  EXPECT_EQ(cursorOver(20, 15), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(cursorOver(110, 15), FALSE);  // left to the window class's arrow
  form.Hide();
}

// A dialog whose OnCloseQuery agrees only once `allowClose` is set, and records what it saw.
class TGuardedDialog : public ui::TForm {
 public:
  TGuardedDialog()
      : ui::TForm(ui::TBorderStyle::Dialog, ui::biSystemMenu),
        bWork(*this, {10, 60, 75, 25}, "Work"),
        bCancel(*this, {100, 60, 75, 25}, "Cancel") {
    SetClientSize(200, 100);
    bCancel.SetModalResult(ui::mrCancel);
    OnCloseQuery = [this](bool& canClose) {
      answers.push_back(allowClose);
      canClose = allowClose;
    };
  }
  ui::TButton bWork;
  ui::TButton bCancel;
  bool allowClose = false;
  std::vector<bool> answers;
};

TEST(ModalLoop, ACloseRequestedDuringAHandlerIsJudgedWhenItArrives) {
  TGuardedDialog dialog;
  // Work that pumps messages, as the install run does: a close box click arrives while closing
  // is refused; later the state changes. The refused request must stay refused.
  dialog.bWork.OnClick = [&] {
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    ProcessMessages();
    dialog.allowClose = true;
    PostClick(dialog.bCancel);
  };
  PostClick(dialog.bWork);
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
  EXPECT_EQ(dialog.answers, (std::vector<bool>{false, true}));
}

TEST(ModalLoop, AnAgreedCloseIsNotAskedAgain) {
  TGuardedDialog dialog;
  dialog.allowClose = true;
  PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
  EXPECT_EQ(dialog.answers, std::vector<bool>{true});
}

TEST(ModalLoop, EnterPressesTheFocusedPushButtonElseTheDefaultOne) {
  TGuardedDialog dialog;
  dialog.allowClose = true;
  dialog.bWork.SetModalResult(ui::mrOk);
  dialog.bWork.SetDefault(true);
  HWND focusAtPress = nullptr;
  dialog.bWork.OnClick = [&] { focusAtPress = GetFocus(); };
  dialog.bCancel.OnClick = [&] { focusAtPress = GetFocus(); };

  // Enter on `focused` while the dialog runs; the modal result and where the focus stood when a
  // button was pressed. Windows of other tests on the same screen can take the activation, and
  // with it the focus, between the show and the key: such a run tells nothing and is repeated.
  const auto pressEnterOn = [&](ui::TWinControl& focused) {
    int result = ui::mrNone;
    for (int attempt = 0; attempt < 20; ++attempt) {
      focusAtPress = nullptr;
      dialog.OnShow = [&] {
        focused.SetFocus();
        PostMessageW(focused.Handle(), WM_KEYDOWN, VK_RETURN, 0);
      };
      result = dialog.ShowModal();
      if (focusAtPress == focused.Handle()) break;
    }
    return std::make_pair(result, focusAtPress);
  };

  const auto [onCancel, focusOnCancel] = pressEnterOn(dialog.bCancel);
  EXPECT_EQ(focusOnCancel, dialog.bCancel.Handle());
  EXPECT_EQ(onCancel, ui::mrCancel);

  ui::TCheckBox box(dialog, {10, 10, 14, 17});
  const auto [onBox, focusOnBox] = pressEnterOn(box);
  EXPECT_EQ(focusOnBox, box.Handle());
  EXPECT_EQ(onBox, ui::mrOk);
}

TEST(Edit, ReportsTypedTextAndNewTextButNotTheSameTextAgain) {
  ui::TForm form;
  ui::TEdit edit(form, {10, 10, 200, 21});
  std::vector<std::string> changes;
  edit.OnChange = [&] { changes.push_back(edit.Text()); };
  edit.SetText("C:\\程序");
  edit.SetText("C:\\程序");  // Windows would report this one too
  SendMessageW(edit.Handle(), WM_CHAR, L'x', 0);  // typed at the caret, which stands at the start
  EXPECT_EQ(changes, (std::vector<std::string>{"C:\\程序", "xC:\\程序"}));
  EXPECT_FALSE(edit.ReadOnly());
  edit.SetReadOnly(true);
  EXPECT_TRUE(edit.ReadOnly());
  SendMessageW(edit.Handle(), WM_CHAR, L'y', 0);
  EXPECT_EQ(edit.Text(), "xC:\\程序");
  edit.SetText("D:\\");  // code may still change a read-only box
  EXPECT_EQ(changes.back(), "D:\\");
}

TEST(Memo, ShowsItsLinesJoinedByCarriageReturnAndLineFeed) {
  ui::TForm form;
  ui::TMemo memo(form, {10, 10, 200, 100});
  memo.Add("");
  memo.Add("  第一行");
  memo.Add("second");
  EXPECT_EQ(memo.Text(), "\r\n  第一行\r\nsecond");
  EXPECT_EQ(GetWindowTextLengthW(memo.Handle()), 2 + 5 + 2 + 6);
  EXPECT_NE(GetWindowLongPtrW(memo.Handle(), GWL_STYLE) & ES_READONLY, 0);
  memo.Clear();
  EXPECT_TRUE(memo.Lines().empty());
  EXPECT_EQ(GetWindowTextLengthW(memo.Handle()), 0);
}

TEST(ListView, KeepsCaptionsSizesAndTicksAndReportsChanges) {
  ui::TForm form;
  ui::TListView list(form, {10, 10, 300, 100}, "组件名称", 280);
  std::vector<int> changed;
  list.OnChange = [&](int index, ui::TItemChange change) {
    if (change == ui::TItemChange::State) changed.push_back(index);
  };
  list.BeginUpdate();
  EXPECT_EQ(list.Add("主程序", 0), 0);
  EXPECT_EQ(list.Add("数据库 \"示例\"", 0xC0000000u), 1);
  list.EndUpdate();
  EXPECT_EQ(list.Count(), 2);
  // The keyboard starts on the first line, which shows the focus once the list has it.
  EXPECT_EQ(SendMessageW(list.Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0);
  EXPECT_EQ(list.Caption(1), "数据库 \"示例\"");
  EXPECT_EQ(list.Size(1), 0xC0000000u);
  EXPECT_FALSE(list.Checked(1));
  changed.clear();
  list.SetChecked(1, true);
  EXPECT_TRUE(list.Checked(1));
  EXPECT_FALSE(list.Checked(0));
  EXPECT_EQ(changed, std::vector<int>{1});
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(BusyCursor, EveryWindowOfTheLayerShowsTheHourglassWhileItLives) {
  ui::TForm form;
  ui::TEdit edit(form, {10, 10, 100, 21});
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  {
    ui::TBusyCursor busy;
    EXPECT_TRUE(ui::CursorBusy());
    SetCursor(nullptr);
    // Asked for the cursor over the edit box, the form answers first.
    EXPECT_EQ(SendMessageW(form.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(edit.Handle()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_FALSE(ui::CursorBusy());
  EXPECT_NE(GetCursor(), wait);
}

}  // namespace
}  // namespace wizard_test
