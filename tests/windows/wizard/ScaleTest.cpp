// The wizard at the DPI this program runs at (96, 144 or 192: one program each, whose prefix's
// LogPixels says so): every place and size is the design's 96-DPI figure scaled, fonts too;
// no text is cut, also with a 40-character product name; WM_DPICHANGED lays the wizard out at
// the new DPI; pictures are drawn at their scaled size, from their high-resolution twin where
// the package gives one.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/Sysfunc.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "wizard/ComponentForm.h"
#include "wizard/FinishInsForm.h"
#include "wizard/FirsForm.h"
#include "wizard/InsProtectForm.h"
#include "wizard/LanguageForm.h"
#include "wizard/PageClasses.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/SetupForm.h"
#include "wizard/SoftDescriptionForm.h"
#include "wizard/StartInsForm.h"
#include "wizard/ui/Dpi.h"
#include "wizard/ui/Label.h"

#ifndef EXPECTED_DPI
#error "each scale test program names the DPI its prefix shows windows at"
#endif

// Rectangles compared and printed where GoogleTest finds them (RECT lives in the global namespace).
static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
}

namespace wizard_test {
namespace {

constexpr int kDpi = EXPECTED_DPI;

// Design pixels at this program's DPI.
int S(int design) { return ui::ScaleDesign(design, kDpi); }
RECT S(const ui::TBounds& design) {
  const ui::TBounds scaled = ui::ScaleDesign(design, kDpi);
  return {scaled.Left, scaled.Top, scaled.Right(), scaled.Bottom()};
}

// Where a window stands in its parent's client area.
RECT PlaceInParent(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
  return area;
}

RECT ClientOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client;
}

int FontHeight(HFONT font) {
  LOGFONTW logFont{};
  GetObjectW(font, sizeof logFont, &logFont);
  return logFont.lfHeight;
}

constexpr const char* kLongName = "示例企业资源计划与客户关系管理综合平台专业旗舰版含全部扩展模块及开发工具套件和文";

class Scale : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDYES; });
    RegisterPageClasses();
  }
  void TearDown() override {
    UnregisterPageClasses();
    SetMessageBoxHook(nullptr);
    MsgCaption.clear();
    WizardTest::TearDown();
  }
  // A package that lists and fills every page.
  void EveryPage(const std::string& product) {
    AddSetting("", "产品名称", product, format::info_kind::kGeneral);
    MsgCaption = product;
    AddSetting("", "作者名称", "示例公司", format::info_kind::kGeneral);
    for (const char* page : {page_names::kWelcome, page_names::kAgreement, page_names::kReadme, page_names::kStartMenu,
                             page_names::kComponents, page_names::kInstallFolder, page_names::kTasks, page_names::kReady,
                             page_names::kProgress, page_names::kFinish}) {
      AddSetting(page, "", "", format::info_kind::kPageList);
    }
    AddSetting(page_names::kWelcome, "公司名称", "示例软件有限公司", format::info_kind::kPage);
    AddSetting(page_names::kWelcome, "网址链接", "http://www.example.test/", format::info_kind::kPage);
    AddSetting(page_names::kStartMenu, "显示用户设置选项", "是", format::info_kind::kPage);
    AddSetting(page_names::kFinish, "启动应用程序", "运行" + product + ",C:\\app.exe", format::info_kind::kPage);
    AddSetting(page_names::kFinish, "设置默认主页", "设为主页,http://www.example.test/", format::info_kind::kPage);
    AddSetting(page_names::kFinish, "启动Readme文件", "查看自述文件,C:\\readme.txt", format::info_kind::kPage);
    engine->FInfo->FComponentList = {{"数据库组件", "", "", "", "", "", "", 0, 48 * 1024 * 1024}};
    engine->InitProcessParms();
    engine->FParms.DesktopIcon = true;
    engine->FParms.QuickLaunchIcon = true;
    engine->FParms.InstallDir = "C:\\Program Files\\" + product;
    engine->FParms.StartMenuFolder = product;
  }
};

TEST_F(Scale, TheProgramRunsAtItsDpi) {
  EXPECT_EQ(ui::SystemDpi(), kDpi);
  TFrmSetup frame;
  EXPECT_EQ(frame.Dpi(), kDpi);
}

// The places the design gives, each where it belongs at this DPI.
TEST_F(Scale, ThePlacesOfTheDesignAreScaled) {
  EveryPage("测试软件");
  TFrmSetup frame;
  EXPECT_EQ(ClientOf(frame.Handle()), S(ui::TBounds{0, 0, 511, 335}));
  auto* welcome = dynamic_cast<TfrmFirst*>(frame.PageOf(TFrmSetup::kWelcomeRow));
  auto* agreement = dynamic_cast<TfrmProtect*>(frame.PageOf(TFrmSetup::kAgreementRow));
  auto* readme = dynamic_cast<TfrmSoftDescription*>(frame.PageOf(TFrmSetup::kReadmeRow));
  auto* progress = dynamic_cast<TfrmStartIns*>(frame.PageOf(TFrmSetup::kProgressRow));
  auto* finish = dynamic_cast<TfrmFinishIns*>(frame.PageOf(TFrmSetup::kFinishRow));
  ASSERT_TRUE(welcome != nullptr && agreement != nullptr && readme != nullptr && progress != nullptr && finish != nullptr);
  ASSERT_EQ(finish->Options().size(), 3u);
  struct Window {
    const char* what;
    HWND window;
    ui::TBounds design;
  } windows[] = {
      {"p_Parent", frame.p_Parent.Handle(), {0, 0, 511, 296}},
      {"bPrevious", frame.bPrevious.Handle(), {252, 303, 75, 25}},
      {"bNext", frame.bNext.Handle(), {332, 303, 75, 25}},
      {"bCancel", frame.bCancel.Handle(), {423, 303, 75, 25}},
      {"a page", welcome->Handle(), {0, 0, 511, 296}},
      {"Panel10", agreement->Panel10.Handle(), {10, 68, 490, 191}},
      {"Panel9", readme->Panel9.Handle(), {9, 68, 492, 174}},
      {"first finish option", finish->Options()[0].CheckBox->Handle(), {168, 176, 14, 17}},
      {"third finish option", finish->Options()[2].CheckBox->Handle(), {168, 224, 14, 17}},
  };
  for (const Window& w : windows) EXPECT_EQ(PlaceInParent(w.window), S(w.design)) << w.what;
  struct Drawn {
    const char* what;
    const ui::TGraphicControl* control;
    ui::TBounds design;
  } drawn[] = {
      {"PaintBox", &frame.PaintBox, {0, 0, 511, 335}},
      {"Bevel1", &frame.Bevel1, {1, 296, 508, 2}},
      {"Label4 (company)", &welcome->Label4, {168, 220, 320, 28}},
      {"img_hint", &progress->img_hint, {15, 140, 481, 139}},
  };
  for (const Drawn& d : drawn) EXPECT_EQ(d.control->PixelArea(), S(d.design)) << d.what;
  // Labels made at a point start there; the option captions stand at x 188, level with their box.
  for (const TFINISHED_INS_OPTION& option : finish->Options()) {
    EXPECT_EQ(option.Label->PixelArea().left, S(188));
    EXPECT_EQ(option.Label->PixelArea().top, S(option.CheckBox->Top()));
  }
  EXPECT_EQ(frame.Label1.PixelArea().left, S(9));
  EXPECT_EQ(frame.Label1.PixelArea().top, S(308));
  // Fonts: the design's 9 point, and the 16-pixel titles.
  EXPECT_EQ(FontHeight(reinterpret_cast<HFONT>(SendMessageW(frame.bNext.Handle(), WM_GETFONT, 0, 0))), S(-12));
  EXPECT_EQ(FontHeight(welcome->Label2.Font()), S(-12));
  EXPECT_EQ(FontHeight(welcome->Label6.Font()), S(-16));
  // The component list's one column.
  auto* components = dynamic_cast<TfrmComponent*>(frame.PageOf(TFrmSetup::kComponentsRow));
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(SendMessageW(components->lv_Component.Handle(), LVM_GETCOLUMNWIDTH, 0, 0), S(400));
}

TEST_F(Scale, TheDialogsAreScaledToo) {
  AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
  ComApartment com;
  TfrmSelectFolder browse;
  EXPECT_EQ(ClientOf(browse.Handle()), S(ui::TBounds{0, 0, 370, 328}));
  EXPECT_EQ(PlaceInParent(browse.ShellTreeView1.Handle()), S(ui::TBounds{10, 59, 350, 229}));
  EXPECT_EQ(PlaceInParent(browse.BitBtn2.Handle()), S(ui::TBounds{285, 296, 75, 25}));
  TfrmLanguage language;
  EXPECT_EQ(ClientOf(language.Handle()), S(ui::TBounds{0, 0, 396, 141}));
  EXPECT_EQ(language.Image1.PixelArea(), S(ui::TBounds{16, 16, 32, 32}));
}

// Every label shows its whole text inside its box, in its own font, with an ordinary product
// name; with a 40-character one a text may shrink or end in "…", never spill or cut letters.
TEST_F(Scale, NoTextIsCut) {
  for (const std::string& product : {std::string("示例软件"), std::string(kLongName)}) {
    const bool ordinary = product == "示例软件";
    engine = std::make_unique<TInstallWizard>();
    SetEngine(engine.get());
    EveryPage(product);
    TFrmSetup frame;
    std::vector<const ui::TLabel*> labels;
    const auto collect = [&](const ui::TWinControl& parent, const auto& self) -> void {
      for (const ui::TControl* control : parent.Controls()) {
        if (const auto* label = dynamic_cast<const ui::TLabel*>(control)) {
          if (label->Visible() && !label->Caption().empty()) labels.push_back(label);
        } else if (const auto* window = dynamic_cast<const ui::TWinControl*>(control)) {
          self(*window, self);
        }
      }
    };
    collect(frame, collect);
    ASSERT_GT(labels.size(), 30u);
    for (const ui::TLabel* label : labels) {
      const std::string shown = wintext::ToGbk(label->ShownText());
      RECT text = label->TextArea();
      const RECT box = label->PixelArea();
      RECT inside{};
      IntersectRect(&inside, &text, &box);
      EXPECT_EQ(inside, text) << product << ": " << shown << " spills out of " << box;
      if (ordinary) {
        EXPECT_FALSE(label->Shrunk()) << shown;
        EXPECT_EQ(label->ShownText(), wintext::ToWide(label->Caption())) << shown;
      }
    }
    // With the long name the welcome title holds it whole, in a smaller font.
    if (!ordinary) {
      auto* welcome = dynamic_cast<TfrmFirst*>(frame.PageOf(TFrmSetup::kWelcomeRow));
      ASSERT_NE(welcome, nullptr);
      EXPECT_EQ(wintext::ToGbk(welcome->Label6.ShownText()), "欢迎使用“" + product + "”安装向导");
      EXPECT_TRUE(welcome->Label6.Shrunk());
    }
  }
}

// Moved to a monitor of another DPI, the wizard takes the rectangle Windows suggests and lays
// everything out again; moved back, it is as it was.
TEST_F(Scale, DpiChangedLaysTheWizardOutAtTheNewDpi) {
  EveryPage("测试软件");
  TFrmSetup frame;
  frame.Show();
  auto* welcome = dynamic_cast<TfrmFirst*>(frame.PageOf(TFrmSetup::kWelcomeRow));
  ASSERT_NE(welcome, nullptr);
  const int other = kDpi == 96 ? 144 : 96;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(frame.Handle(), GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(frame.Handle(), GWL_EXSTYLE));
  for (const int dpi : {other, kDpi}) {
    // Windows asks for the size first, then suggests where the window goes.
    SIZE size{};
    ASSERT_TRUE(SendMessageW(frame.Handle(), 0x02E4 /* WM_GETDPISCALEDSIZE */, static_cast<WPARAM>(dpi),
                             reinterpret_cast<LPARAM>(&size)));
    const RECT expectedFrame = ui::WindowRectAround(ui::ScaleDesign(511, dpi), ui::ScaleDesign(335, dpi), style, exStyle, dpi);
    EXPECT_EQ(size.cx, expectedFrame.right - expectedFrame.left);
    EXPECT_EQ(size.cy, expectedFrame.bottom - expectedFrame.top);
    RECT suggested{40, 30, 40 + size.cx, 30 + size.cy};
    SendMessageW(frame.Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(frame.Dpi(), dpi);
    RECT window{};
    GetWindowRect(frame.Handle(), &window);
    EXPECT_EQ(window, suggested) << dpi;
    const ui::TBounds next = ui::ScaleDesign(ui::TBounds{332, 303, 75, 25}, dpi);
    EXPECT_EQ(PlaceInParent(frame.bNext.Handle()), (RECT{next.Left, next.Top, next.Right(), next.Bottom()})) << dpi;
    const ui::TBounds panel = ui::ScaleDesign(ui::TBounds{0, 0, 511, 296}, dpi);
    EXPECT_EQ(PlaceInParent(welcome->Handle()), (RECT{0, 0, panel.Width, panel.Height})) << dpi;
    EXPECT_EQ(FontHeight(reinterpret_cast<HFONT>(SendMessageW(frame.bNext.Handle(), WM_GETFONT, 0, 0))),
              ui::ScaleDesign(-12, dpi));
    EXPECT_EQ(FontHeight(welcome->Label6.Font()), ui::ScaleDesign(-16, dpi));
    const ui::TBounds company = ui::ScaleDesign(ui::TBounds{168, 220, 320, 28}, dpi);
    EXPECT_EQ(welcome->Label4.PixelArea(), (RECT{company.Left, company.Top, company.Right(), company.Bottom()})) << dpi;
    // The window's icons are those of the new DPI.
    ICONINFO info{};
    auto small = reinterpret_cast<HICON>(SendMessageW(frame.Handle(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(GetIconInfo(small, &info));
    BITMAP bits{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bits, &bits);
    EXPECT_EQ(bits.bmWidth, ui::SystemMetric(SM_CXSMICON, dpi)) << dpi;
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  }
  frame.Hide();
}

// A page picture fills its scaled size; its twin of twice the resolution (red and blue here,
// green and yellow in the twin) is drawn in its place above 96 DPI.
TEST_F(Scale, PagePicturesAreDrawnAtTheirScaledSizeFromTheBestPicture) {
  AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
  for (const bool twin : {false, true}) {
    engine->FInfo->FInfoList.clear();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    AddSetting(page_names::kReady, "图片", WriteFile("page.jpg", FixtureBytes("two-colours.jpg")), format::info_kind::kPage);
    if (twin) {
      AddSetting(page_names::kReady, TfrmBasePage::kHighResolutionPictureKey,
                 WriteFile("page-2x.jpg", FixtureBytes("two-colours-2x.jpg")), format::info_kind::kPage);
    }
    std::unique_ptr<TfrmBasePage> page = CreatePage("TfrmReady");
    ASSERT_NE(page, nullptr);
    const TCapture capture(*page);
    const bool fromTwin = twin && kDpi > 96;
    const COLORREF left = capture.At(S(2), S(4));
    const COLORREF right = capture.At(S(16) - 2, S(4));
    EXPECT_TRUE(Near(left, fromTwin ? RGB(0, 192, 0) : RGB(255, 0, 0), 40)) << std::hex << left;
    EXPECT_TRUE(Near(right, fromTwin ? RGB(255, 255, 0) : RGB(0, 0, 255), 40)) << std::hex << right;
    // Nothing of the picture beyond its scaled size.
    const COLORREF beyond = capture.At(S(16) + 2, S(4));
    EXPECT_FALSE(Near(beyond, RGB(0, 0, 255), 60) || Near(beyond, RGB(255, 255, 0), 60)) << std::hex << beyond;
  }
}

}  // namespace
}  // namespace wizard_test
