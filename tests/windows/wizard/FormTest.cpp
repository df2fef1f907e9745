// The window layer: modal loops and how they end, errors raised by handlers, painting of
// windowless controls, ownership of windows when parents go first, pages inside a panel.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "WizardTestSupport.h"
#include "wizard/ui/Button.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/Image.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Panel.h"
#include "wizard/ui/PendingError.h"
#include "wizard/ui/Timer.h"

namespace wizard_test {
namespace {

// A dialog with OK and Cancel that records what OnCloseQuery saw.
class TTestDialog : public ui::TForm {
 public:
  // Each button carries a modal result, so a click ends the loop without an OnClick handler. The
  // query handler records the result before deciding, so refused closes are in the list too.
  TTestDialog()
      : ui::TForm(ui::TBorderStyle::Dialog, ui::biSystemMenu),
        bOk(*this, {10, 60, 75, 25}, "OK"),
        bCancel(*this, {100, 60, 75, 25}, "Cancel") {
    SetClientSize(200, 100);
    bOk.SetModalResult(ui::mrOk);
    bCancel.SetModalResult(ui::mrCancel);
    OnCloseQuery = [this](bool& canClose) {
      queries.push_back(ModalResult());
      // The entry has just been added, so size 1 means the first query in the dialog's life. Only
      // that one is refused, not the first of every ShowModal.
      if (refuseFirst && queries.size() == 1) canClose = false;
    };
  }

  // Members are built after the base form, which they take as their parent, and destroyed before
  // it.
  ui::TButton bOk;
  ui::TButton bCancel;
  std::vector<int> queries;  // ModalResult at each OnCloseQuery
  bool refuseFirst = false;
};

TEST(ModalLoop, EndsWithTheButtonsResultAndHidesTheForm) {
  TTestDialog dialog;
  // ShowModal blocks, so the click is queued beforehand and waits until the loop fetches it.
  PostClick(dialog.bOk);
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(dialog.queries, std::vector<int>{ui::mrOk});
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
  EXPECT_FALSE(dialog.Modal());

  // The same form can be shown again.
  PostClick(dialog.bCancel);
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
}

TEST(ModalLoop, CloseBoxCancelsAndARefusedCloseKeepsTheLoopRunning) {
  TTestDialog dialog;
  dialog.refuseFirst = true;
  // Queued messages keep their order: the close request comes first and is refused, then the click
  // ends the loop. Had the refusal been ignored, the list would hold mrCancel alone.
  PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
  PostClick(dialog.bOk);
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(dialog.queries, (std::vector<int>{ui::mrCancel, ui::mrOk}));
}

TEST(ModalLoop, QuitRequestCancelsAndIsLeftForTheOuterLoop) {
  TTestDialog dialog;
  PostQuitMessage(7);
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
  EXPECT_EQ(dialog.queries, std::vector<int>{ui::mrCancel});
  MSG message;
  // The modal loop consumed the quit request to end itself and must put it back with its exit
  // code, here 7. Removing it also keeps it from ending the loops of later tests.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST(ModalLoop, TimerCanEndItAndATimerWithoutHandlerNeverRuns) {
  TTestDialog dialog;
  // Left without a handler, so it must not start, while the second timer runs as soon as it is
  // given one.
  ui::TTimer idle(dialog);
  EXPECT_FALSE(idle.Running());
  ui::TTimer timer(dialog);
  timer.SetInterval(10);
  int ticks = 0;
  timer.SetOnTimer([&] {
    ++ticks;
    // Setting the form's result is enough to end the loop; no button or close request is involved.
    dialog.SetModalResult(ui::mrYes);
  });
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(dialog.ShowModal(), ui::mrYes);
  EXPECT_GE(ticks, 1);
}

TEST(ModalLoop, DisablesOtherWindowsUntilItEnds) {
  TTestDialog other;
  other.Show();
  TTestDialog dialog;
  bool otherEnabledDuringLoop = true;
  // Looked at from inside the loop, the only time the other window is disabled. The button's mrOk
  // still ends the loop after the handler.
  dialog.bOk.OnClick = [&] { otherEnabledDuringLoop = IsWindowEnabled(other.Handle()) != FALSE; };
  PostClick(dialog.bOk);
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_FALSE(otherEnabledDuringLoop);
  EXPECT_TRUE(IsWindowEnabled(other.Handle()));
}

TEST(ModalLoop, HandlerErrorEndsTheLoopAndIsRethrownAfterCleanUp) {
  TTestDialog other;
  other.Show();
  TTestDialog dialog;
  // With mrNone the click cannot end the loop by itself, so only the error raised in its handler
  // can.
  dialog.bCancel.SetModalResult(ui::mrNone);
  dialog.bCancel.OnClick = [] { throw std::runtime_error("handler failed"); };
  PostClick(dialog.bCancel);
  PostClick(dialog.bOk);  // a loop that carried on would end here with mrOk
  try {
    dialog.ShowModal();
    ADD_FAILURE() << "the handler's error was swallowed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "handler failed");
  }
  // The failed loop counts as cancelled, and by the time the error reaches the caller the clean-up
  // is complete: nothing pending, the form hidden, the other window enabled again.
  EXPECT_EQ(dialog.ModalResult(), ui::mrCancel);
  EXPECT_FALSE(ui::HasPendingError());
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
  EXPECT_TRUE(IsWindowEnabled(other.Handle()));
}

TEST(ModalLoop, ShowingAVisibleFormModallyIsRefused) {
  TTestDialog dialog;
  dialog.Show();
  // It has to throw before entering the loop: nothing is queued here that would end one.
  EXPECT_THROW(dialog.ShowModal(), std::logic_error);
}

// A form painted magenta, with windowless controls on it.
class TPaintedForm : public ui::TForm {
 public:
  TPaintedForm() : ui::TForm(ui::TBorderStyle::None) {
    SetClientSize(200, 100);
    // Magenta is far from the button face, red and blue looked for in the tests, so finding it
    // means that no control painted there.
    OnPaint = [this](HDC dc) {
      RECT client{};
      GetClientRect(Handle(), &client);
      UniqueBrush magenta(CreateSolidBrush(kMagenta));
      FillRect(dc, &client, magenta.Get());
    };
  }
  static constexpr COLORREF kMagenta = RGB(255, 0, 255);
};

TEST(Painting, TransparentLabelsShowWhatIsBehindThem) {
  TPaintedForm form;
  ui::TLabel opaque(form, {10, 10, 100, 20}, "i");
  ui::TLabel transparent(form, {10, 40, 100, 20}, "i");
  transparent.SetTransparent(true);
  ui::TLabel hidden(form, {10, 70, 100, 20}, "i");
  hidden.SetVisible(false);
  TCapture capture(form);
  // All three points have x = 90, inside the labels' 10 to 110 but well right of the narrow "i",
  // so they show background and not text. The heights 15, 45 and 75 fall within the labels
  // starting at 10, 40 and 70.
  EXPECT_EQ(capture.At(90, 15), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(capture.At(90, 45), TPaintedForm::kMagenta);
  EXPECT_EQ(capture.At(90, 75), TPaintedForm::kMagenta);
}

TEST(Painting, ImagesStretchOrKeepTheirSizeWithinTheirBounds) {
  std::vector<unsigned char> bytes = FixtureBytes("two-colours.jpg");  // 16 x 8: red left, blue right
  TPaintedForm form;
  ui::TImage stretched(form, {0, 0, 64, 32});
  stretched.SetStretch(true);
  ui::TPicture picture;
  ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size()));
  stretched.SetPicture(std::move(picture));
  ui::TImage natural(form, {100, 0, 64, 32});
  // The picture was moved into the image above, so it is loaded again before each further use.
  ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size()));
  natural.SetPicture(std::move(picture));
  ui::TImage cut(form, {100, 50, 8, 8});  // smaller than its picture
  ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size()));
  cut.SetPicture(std::move(picture));

  TCapture capture(form);
  // Stretched fourfold, 16 x 8 fills 64 x 32, with red up to x = 31 and blue from 32. At natural
  // size from x = 100, blue covers 108 to 115 and the form shows at 150. The cut image has room
  // for the red half only: blue at 112 would mean it painted outside its bounds. JPEG is lossy,
  // hence a tolerance of 16.
  EXPECT_PRED3(Near, capture.At(10, 16), RGB(255, 0, 0), 16);
  EXPECT_PRED3(Near, capture.At(54, 16), RGB(0, 0, 255), 16);
  EXPECT_PRED3(Near, capture.At(112, 4), RGB(0, 0, 255), 16);
  EXPECT_EQ(capture.At(150, 16), TPaintedForm::kMagenta);
  EXPECT_PRED3(Near, capture.At(104, 54), RGB(255, 0, 0), 16);
  EXPECT_EQ(capture.At(112, 54), TPaintedForm::kMagenta);
}

TEST(Labels, SizeThemselvesToTheirText) {
  TPaintedForm form;
  ui::TLabel label(form, 0, 0, "abc");
  const int oneLine = label.Height();
  const int shortWidth = label.Width();
  label.SetCaption("abcabcabc");
  EXPECT_GT(label.Width(), shortWidth);
  EXPECT_EQ(label.Height(), oneLine);

  ui::TLabel wrapped(form, 0, 0, "");
  wrapped.SetWordWrap(true);
  // With word wrap the width of 60 is kept and the text decides the height, so the 10 given here
  // must grow to at least three lines.
  wrapped.SetBounds({0, 0, 60, 10});
  wrapped.SetCaption("请选择安装向导在安装设置过程中，所显示的语言类型。");
  EXPECT_EQ(wrapped.Width(), 60);
  EXPECT_GE(wrapped.Height(), 3 * oneLine);
}

TEST(Ownership, ControlsOutlivingTheirParentLoseTheirWindowsCleanly) {
  // Held by pointers so that the test can free parents before their children, the reverse of what
  // scopes would do.
  auto form = std::make_unique<TPaintedForm>();
  auto panel = std::make_unique<ui::TPanel>(*form, ui::TBounds{0, 0, 100, 50});
  auto button = std::make_unique<ui::TButton>(*panel, ui::TBounds{5, 5, 75, 25}, "OK");
  auto label = std::make_unique<ui::TLabel>(*panel, 5, 30, "label");
  HWND buttonWindow = button->Handle();
  HWND formWindow = form->Handle();

  // Windows destroys child windows with their parent. The button object must drop its handle, and
  // the label, which has no window, must drop its parent, or their later use and destruction would
  // follow dead pointers.
  panel.reset();
  EXPECT_FALSE(IsWindow(buttonWindow));
  EXPECT_EQ(button->Handle(), nullptr);
  EXPECT_EQ(button->Parent(), nullptr);
  EXPECT_EQ(label->Parent(), nullptr);
  button->SetText("still usable");
  button.reset();
  label.reset();

  form.reset();
  EXPECT_FALSE(IsWindow(formWindow));
}

TEST(Pages, AFormEmbeddedInAPanelFillsItAndEndsTheOuterModalLoop) {
  TTestDialog frame;
  ui::TPanel pages(frame, {0, 0, 200, 50});
  // Without a bevel the panel's full 200 x 50 is left to the page, which the size check below
  // relies on.
  pages.SetBevelOuter(ui::TBevelCut::None);
  ui::TForm page(ui::TBorderStyle::Sizeable);
  ui::TButton next(page, {10, 10, 75, 25}, "Next");
  next.SetModalResult(ui::mrYes);
  // Turns the sizeable top-level form into a borderless child that fills the panel.
  page.EmbedIn(pages);

  EXPECT_EQ(GetParent(page.Handle()), pages.Handle());
  EXPECT_NE(GetWindowLongPtrW(page.Handle(), GWL_STYLE) & WS_CHILD, 0);
  RECT client{};
  GetClientRect(page.Handle(), &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 50);
  // The search goes past the embedded page to the outermost form. That is how a button on a page
  // can end the frame's loop, as the click below does.
  EXPECT_EQ(ui::ParentForm(next), &frame);

  PostClick(next);
  EXPECT_EQ(frame.ShowModal(), ui::mrYes);
}

}  // namespace
}  // namespace wizard_test
