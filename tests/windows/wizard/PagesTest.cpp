// The page base and the welcome, progress and finish pages: label texts, the link, the progress
// report, the progress picture in each format, the finish options.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "engine/Sysfunc.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "wizard/FinishInsForm.h"
#include "wizard/FirsForm.h"
#include "wizard/PageClasses.h"
#include "wizard/StartInsForm.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/Panel.h"

namespace wizard_test {
namespace {

class WizardPages : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    RegisterPageClasses();
  }
  void TearDown() override {
    UnregisterPageClasses();
    WizardTest::TearDown();
  }
};

// A page with labels in a panel and labels made by its own InitPage.
class TLabelledPage : public TfrmBasePage {
 public:
  TLabelledPage() : Panel(*this, {0, 0, 200, 100}), Coded(Panel, 5, 5, "built-in"), Named(*this, 5, 120, "名称 %s") {
    Coded.Hint = "001";
  }
  void InitPage() override {
    Made = std::make_unique<ui::TLabel>(*this, 5, 150, "");
    TfrmBasePage::InitPage();
  }
  ui::TPanel Panel;
  ui::TLabel Coded;
  ui::TLabel Named;
  std::unique_ptr<ui::TLabel> Made;
};

TEST_F(WizardPages, LabelTextsComeByCodeAndEmptyOnesAreHidden) {
  UseLanguagePack("[Language]\r\nEnglish=ENG\r\n[ENG]\r\n001=\r\n");
  engine->SelectLanguage("English");
  RegisterPageClass("TLabelledPage", [] { return std::unique_ptr<TfrmBasePage>(new TLabelledPage); });
  std::unique_ptr<TLabelledPage> page = MakePage<TLabelledPage>("TLabelledPage");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->Coded.Visible());  // the pack's text is empty, inside a panel
  EXPECT_FALSE(page->Made->Visible());  // made by InitPage with no text
  EXPECT_TRUE(page->Named.Visible());
  EXPECT_EQ(page->Named.Caption(), "名称 测试软件");

  // Hidden labels are never shown again by the text step.
  page->ApplyLabelTexts();
  EXPECT_FALSE(page->Coded.Visible());
}

TEST_F(WizardPages, PagePictureLoadsOnlyAnExistingJpegAndKeepsTheOldOneOtherwise) {
  AddSetting(page_names::kWelcome, "图片", WriteFile("bands.jpg", FixtureBytes("bands.jpg")), format::info_kind::kPage);
  std::unique_ptr<TfrmFirst> page = MakePage<TfrmFirst>("TfrmFirst");
  ASSERT_EQ(page->Picture().Width(), 511);
  int paints = 0;
  page->OnPaint = [&](const ui::TPicture& picture) {
    ++paints;
    EXPECT_EQ(&picture, &page->Picture());
  };
  TCapture painted(*page);
  EXPECT_EQ(paints, 1);
  EXPECT_PRED3(Near, painted.At(300, 100), RGB(255, 0, 0), 16);

  for (const std::string& other : {std::string(), folder + "missing.jpg", WriteFile("png.jpg", FixtureBytes("hint-png.png"))}) {
    page->SetBgFile(other);
    EXPECT_EQ(page->BgFile(), other);
    EXPECT_EQ(page->Picture().Width(), 511) << other;
  }
}

TEST_F(WizardPages, APageWithoutPictureRaisesNoPaint) {
  std::unique_ptr<TfrmFirst> page = MakePage<TfrmFirst>("TfrmFirst");
  int paints = 0;
  page->OnPaint = [&](const ui::TPicture&) { ++paints; };
  TCapture painted(*page);
  EXPECT_EQ(paints, 0);
}


TEST_F(WizardPages, WelcomePageShowsCompanyAndLink) {
  AddSetting(page_names::kWelcome, "公司名称", "示例公司 %s", format::info_kind::kPage);
  AddSetting(page_names::kWelcome, "网址链接", "http://www.example.test/", format::info_kind::kPage);
  const std::vector<std::string>& opened = RecordProgramStarts();
  std::unique_ptr<TfrmFirst> page = MakePage<TfrmFirst>("TfrmFirst");
  EXPECT_EQ(page->Label6.Caption(), "欢迎使用“测试软件”安装向导");
  EXPECT_EQ(page->Label2.Caption(), "欢迎使用“测试软件”，这个向导将指引您完成对“测试软件”的安装进程。");
  EXPECT_EQ(page->Label4.Caption(), "示例公司 测试软件");
  EXPECT_TRUE(page->Label4.Visible());
  EXPECT_EQ(page->Label5.Caption(), "http://www.example.test/");
  EXPECT_EQ(page->Label4.Left(), 168);
  EXPECT_EQ(page->Label4.Width(), 320);
  EXPECT_EQ(page->Label4.Height(), 28);

  // Blue until the pointer has passed over it once, brown after.
  EXPECT_EQ(page->Label5.FontColor(), RGB(0, 0, 255));
  EXPECT_TRUE(page->Label5.HandCursor);
  RECT area = page->Label5.PixelArea();
  SendMessageW(page->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(area.left + 2, area.top + 2));
  EXPECT_EQ(page->Label5.FontColor(), RGB(0, 0, 255));
  SendMessageW(page->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(page->Label5.FontColor(), RGB(128, 64, 0));
  page->Label5.Click();
  EXPECT_EQ(opened, std::vector<std::string>{"open http://www.example.test/ 3"});
}

TEST_F(WizardPages, WelcomePageHidesAnEmptyCompanyAndLink) {
  std::unique_ptr<TfrmFirst> page = MakePage<TfrmFirst>("TfrmFirst");
  EXPECT_FALSE(page->Label4.Visible());
  EXPECT_FALSE(page->Label5.Visible());
  EXPECT_TRUE(page->Label3.Visible());
}

struct PercentCase {
  std::int64_t done;
  std::int64_t total;
  int percent;
};

TEST(ProgressPercent, RoundsTheQuotientToTheNearestEvenAndStaysWithinTheBar) {
  const PercentCase cases[] = {
      {0, 100, 0},     {1, 8, 12},  // 12.5: halves go to the even neighbour
      {3, 8, 38},      // 37.5
      {1, 3, 33},      {2, 3, 67},  {9, 8, 100},  // above the total: the label stays at 100
      {std::int64_t{1} << 40, std::int64_t{1} << 41, 50},
      {5, 0, 0},       {5, -1, 0},  // nothing counted: no division
      {-4, 8, 0},
  };
  for (const PercentCase& c : cases) EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

// The progress page with a clock the test moves by hand.
class ProgressReports : public WizardPages {
 protected:
  void SetUp() override {
    WizardPages::SetUp();
    page = MakePage<TfrmStartIns>("TfrmStartIns");
    page->Clock = [this] { return now; };
  }
  void TearDown() override {
    page.reset();
    WizardPages::TearDown();
  }
  void At(unsigned long ms, const std::string& file, std::int64_t done, std::int64_t total) {
    now = ms;
    page->ShowProgress(file, done, total);
  }
  std::unique_ptr<TfrmStartIns> page;
  unsigned long now = 1000;
};

TEST_F(ProgressReports, AReportMovesTheBarAndShowsTheFile) {
  EXPECT_FALSE(page->Label30.Visible());
  EXPECT_EQ(page->Label31.Caption(), "30%");
  EXPECT_EQ(page->ProgressBar1.Position(), 0);
  EXPECT_FALSE(page->img_hint.Visible());

  At(1000, "C:\\程序\\app.exe", 3, 8);
  EXPECT_TRUE(page->Label30.Visible());
  EXPECT_EQ(page->Label30.Caption(), "C:\\程序\\app.exe");
  EXPECT_EQ(page->Label31.Caption(), "38%");
  EXPECT_EQ(page->ProgressBar1.Max(), 100);
  EXPECT_EQ(page->ProgressBar1.Position(), 38);
  EXPECT_EQ(SendMessageW(page->ProgressBar1.Handle(), PBM_GETPOS, 0, 0), 38);

  At(1100, "b.txt", 10, 8);
  EXPECT_EQ(page->Label31.Caption(), "100%");
  At(1200, "c.txt", 1, 0);
  EXPECT_EQ(page->Label31.Caption(), "0%");
  EXPECT_EQ(page->ProgressBar1.Position(), 0);
  EXPECT_EQ(page->Label30.Caption(), "c.txt");
}

TEST_F(ProgressReports, ReportsWithinTheIntervalWaitAndTheLatestIsDrawnOnceItHasPassed) {
  At(1000, "a.txt", 1, 100);
  At(1010, "b.txt", 2, 100);
  At(1039, "c.txt", 3, 100);
  EXPECT_EQ(page->Label30.Caption(), "a.txt");
  EXPECT_EQ(page->Label31.Caption(), "1%");
  EXPECT_EQ(page->ProgressBar1.Position(), 1);
  At(1040, "d.txt", 4, 100);
  EXPECT_EQ(page->Label30.Caption(), "d.txt");
  EXPECT_EQ(page->Label31.Caption(), "4%");
  // The clock wraps after 49 days; the interval is still measured right.
  At(0xFFFFFFF0ul, "e.txt", 5, 100);
  At(0x10ul, "f.txt", 6, 100);
  EXPECT_EQ(page->Label30.Caption(), "e.txt");
  At(0x18ul, "g.txt", 7, 100);
  EXPECT_EQ(page->Label30.Caption(), "g.txt");
}

TEST_F(ProgressReports, AWaitingReportIsDrawnByTheTimerWhenNoOtherFollows) {
  At(1000, "a.txt", 1, 100);
  At(1001, "last.txt", 99, 100);
  EXPECT_EQ(page->Label30.Caption(), "a.txt");
  // The run is busy elsewhere (a component program, the uninstaller) and only handles messages.
  const DWORD start = GetTickCount();
  while (page->Label30.Caption() != "last.txt" && GetTickCount() - start < 5000) {
    ProcessMessages();
    Sleep(5);
  }
  EXPECT_EQ(page->Label30.Caption(), "last.txt");
  EXPECT_EQ(page->Label31.Caption(), "99%");
  EXPECT_EQ(page->ProgressBar1.Position(), 99);
}

TEST_F(WizardPages, AFailingRunLeavesNoProgressCallbackAndRunsOnlyOnce) {
  std::unique_ptr<TfrmStartIns> page = MakePage<TfrmStartIns>("TfrmStartIns");
  // This engine has read no package: the run fails at once.
  EXPECT_ANY_THROW(page->EnterPage());
  EXPECT_FALSE(engine->FOnInstallProgress);
  EXPECT_EQ(page->Label31.Caption(), "0%");
  EXPECT_THROW(engine->RunInstall(), std::logic_error);
}

// Writes a metafile of 20 x 10 pixels (96 to the inch), filled green, as an enhanced metafile or
// as a Windows metafile with or without the placeable header.
enum class MetafileKind { Enhanced, Placeable, Plain };

std::string MetafileBytes(MetafileKind kind) {
  RECT frame{0, 0, 20 * 2540 / 96, 10 * 2540 / 96};
  HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  RECT area{0, 0, 20, 10};
  UniqueBrush green(CreateSolidBrush(RGB(0, 255, 0)));
  FillRect(recorder, &area, green.Get());
  UniqueEnhMetaFile metafile(CloseEnhMetaFile(recorder));
  std::string bytes;
  if (kind == MetafileKind::Enhanced) {
    bytes.resize(GetEnhMetaFileBits(metafile.Get(), 0, nullptr));
    GetEnhMetaFileBits(metafile.Get(), static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(&bytes[0]));
    return bytes;
  }
  HDC screen = GetDC(nullptr);
  std::string records(GetWinMetaFileBits(metafile.Get(), 0, nullptr, MM_ANISOTROPIC, screen), '\0');
  GetWinMetaFileBits(metafile.Get(), static_cast<UINT>(records.size()), reinterpret_cast<BYTE*>(&records[0]),
                     MM_ANISOTROPIC, screen);
  ReleaseDC(nullptr, screen);
  if (kind == MetafileKind::Plain) return records;
  // Key (two words), handle, left, top, right, bottom, units per inch, reserved (two words); the
  // checksum is the exclusive or of these ten words.
  const std::uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 20, 10, 96, 0, 0};
  std::uint16_t checksum = 0;
  for (std::uint16_t word : words) checksum ^= word;
  for (std::uint16_t word : words) bytes += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
  bytes += {static_cast<char>(checksum & 0xFF), static_cast<char>(checksum >> 8)};
  return bytes + records;
}

struct PictureCase {
  const char* name;     // the file's name, which gives its format
  const char* fixture;  // fixture bytes, or null for a metafile made here
  MetafileKind metafile;
  bool shown;
  int width, height;
  COLORREF colour;  // at (1, 1) when drawn over magenta
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class ProgressPicture : public WizardPages, public testing::WithParamInterface<PictureCase> {};

COLORREF DrawnOverMagenta(const ui::TPicture& picture, int x, int y) {
  HDC screen = GetDC(nullptr);
  UniqueMemoryDc dc(CreateCompatibleDC(screen));
  UniqueBitmap surface(CreateCompatibleBitmap(screen, 64, 64));
  ReleaseDC(nullptr, screen);
  SelectedObject selected(dc.Get(), surface.Get());
  RECT all{0, 0, 64, 64};
  UniqueBrush magenta(CreateSolidBrush(RGB(255, 0, 255)));
  FillRect(dc.Get(), &all, magenta.Get());
  picture.Draw(dc.Get(), 0, 0);
  return GetPixel(dc.Get(), x, y);
}

TEST_P(ProgressPicture, ShowsEveryKnownFormatBelowTheBar) {
  const PictureCase& c = GetParam();
  ComApartment com;  // the PNG reader is a COM object
  std::string path = folder + c.name;
  if (c.fixture != nullptr) {
    path = WriteFile(c.name, FixtureBytes(c.fixture));
  } else if (std::string(c.name) != "missing.png") {
    path = WriteFile(c.name, MetafileBytes(c.metafile));
  }
  AddSetting(page_names::kProgress, "显示安装图片", path, format::info_kind::kPage);
  std::unique_ptr<TfrmStartIns> page = MakePage<TfrmStartIns>("TfrmStartIns");
  EXPECT_EQ(page->img_hint.Visible(), c.shown);
  const ui::TPicture& picture = page->img_hint.Picture();
  EXPECT_EQ(picture.Width(), c.width);
  EXPECT_EQ(picture.Height(), c.height);
  if (c.shown) {
    EXPECT_PRED3(Near, DrawnOverMagenta(picture, 1, 1), c.colour, 16);
    EXPECT_EQ(page->img_hint.Width(), 481);
    EXPECT_EQ(page->img_hint.Height(), 139);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ProgressPicture,
    testing::Values(PictureCase{"hint.png", "hint-png.png", {}, true, 8, 4, RGB(255, 0, 0)},
                    PictureCase{"hint.bmp", "hint-bmp.bmp", {}, true, 8, 4, RGB(0, 0, 255)},
                    PictureCase{"hint.ico", "hint-ico.ico", {}, true, 16, 16, RGB(0, 255, 0)},
                    PictureCase{"提示.JPEG", "two-colours.jpg", {}, true, 16, 8, RGB(255, 0, 0)},
                    PictureCase{"hint.emf", nullptr, MetafileKind::Enhanced, true, 20, 10, RGB(0, 255, 0)},
                    PictureCase{"placeable.wmf", nullptr, MetafileKind::Placeable, true, 20, 10, RGB(0, 255, 0)},
                    PictureCase{"hint.gif", "hint-gif.gif", {}, false, 0, 0, 0},
                    PictureCase{"truncated.png", "truncated-png.png", {}, false, 0, 0, 0},
                    PictureCase{"jpeg-named.png", "two-colours.jpg", {}, false, 0, 0, 0},
                    PictureCase{"missing.png", nullptr, {}, false, 0, 0, 0}),
    [](const testing::TestParamInfo<PictureCase>& param) { return "case" + std::to_string(param.index); });

TEST_F(WizardPages, PngTransparencyShowsWhatLiesBeneath) {
  ComApartment com;
  ui::TPicture picture;
  ASSERT_TRUE(picture.LoadFromFile(WriteFile("alpha.png", FixtureBytes("hint-png.png"))));
  EXPECT_PRED3(Near, DrawnOverMagenta(picture, 1, 1), RGB(255, 0, 0), 2);
  EXPECT_PRED3(Near, DrawnOverMagenta(picture, 6, 1), RGB(255, 0, 255), 2);
}

TEST_F(WizardPages, WindowsMetafileWithoutPlaceableHeaderLoads) {
  ui::TPicture picture;
  EXPECT_TRUE(picture.LoadFromFile(WriteFile("plain.wmf", MetafileBytes(MetafileKind::Plain))));
  EXPECT_FALSE(picture.Empty());
  EXPECT_GT(picture.Width(), 0);
}

TEST_F(WizardPages, FinishPageWithoutActionsShowsItsTextsOnly) {
  engine->InitProcessParms();
  std::unique_ptr<TfrmFinishIns> page = MakePage<TfrmFinishIns>("TfrmFinishIns");
  EXPECT_TRUE(page->Options().empty());
  EXPECT_EQ(page->Label3.Caption(), "“测试软件”安装向导已完成安装");
  EXPECT_EQ(page->Label1.Caption(), "安装程序已在您电脑中成功安装了“测试软件”，此应用程序可通过快捷方式启动运行。");
  EXPECT_EQ(page->Label2.Caption(), "点击“完成”按钮退出安装向导");
}

TEST_F(WizardPages, FinishPageOffersEachActionTickedOneUnderTheOther) {
  AddSetting(page_names::kFinish, "启动应用程序", "运行%s,C:\\app\\app.exe", format::info_kind::kPage);
  AddSetting(page_names::kFinish, "设置默认主页", "设为主页,http://www.example.test/", format::info_kind::kPage);
  AddSetting(page_names::kFinish, "启动Readme文件", "\"阅读 说明\",C:\\app\\readme.txt", format::info_kind::kPage);
  engine->InitProcessParms();
  std::unique_ptr<TfrmFinishIns> page = MakePage<TfrmFinishIns>("TfrmFinishIns");
  const std::vector<TFINISHED_INS_OPTION>& options = page->Options();
  ASSERT_EQ(options.size(), 3u);
  const struct {
    int top;
    const char* caption;
    const char* target;
    int tag;
  } expected[] = {{176, "运行测试软件", "C:\\app\\app.exe", 1},
                  {200, "设为主页", "http://www.example.test/", 2},
                  {224, "阅读 说明", "C:\\app\\readme.txt", 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(options[i].CheckBox->Top(), expected[i].top);
    EXPECT_EQ(options[i].CheckBox->Left(), 168);
    EXPECT_EQ(options[i].CheckBox->Width(), 14);
    EXPECT_EQ(options[i].Label->Top(), expected[i].top);
    EXPECT_EQ(options[i].Label->Left(), 188);
    EXPECT_EQ(options[i].Label->Caption(), expected[i].caption);
    EXPECT_EQ(options[i].Target, expected[i].target);
    EXPECT_EQ(options[i].CheckBox->Tag, expected[i].tag);
    EXPECT_TRUE(options[i].CheckBox->Checked());
  }
  EXPECT_TRUE(engine->FParms.RunApp && engine->FParms.SetHomePage && engine->FParms.OpenReadme);

  // The caption turns the box over as the box itself does.
  options[0].Label->Click();
  EXPECT_FALSE(options[0].CheckBox->Checked());
  EXPECT_FALSE(engine->FParms.RunApp);
  SendMessageW(options[0].CheckBox->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(engine->FParms.RunApp);
  SendMessageW(options[2].CheckBox->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(engine->FParms.OpenReadme);
  EXPECT_TRUE(engine->FParms.SetHomePage);
}

TEST_F(WizardPages, FinishValueWithoutTargetOffersNoLine) {
  AddSetting(page_names::kFinish, "启动应用程序", "只有标题", format::info_kind::kPage);
  AddSetting(page_names::kFinish, "启动Readme文件", "说明,C:\\readme.txt", format::info_kind::kPage);
  engine->InitProcessParms();
  std::unique_ptr<TfrmFinishIns> page = MakePage<TfrmFinishIns>("TfrmFinishIns");
  ASSERT_EQ(page->Options().size(), 1u);
  EXPECT_EQ(page->Options()[0].CheckBox->Top(), 176);
  EXPECT_EQ(page->Options()[0].CheckBox->Tag, 3);
}

}  // namespace
}  // namespace wizard_test
