// The language dialog: the first language chosen at once, every change of the selection chosen
// and shown, OK keeping the choice and every other close going back to the earlier language.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "WizardTestSupport.h"
#include "wizard/LanguageForm.h"

namespace wizard_test {
namespace {

class LanguageDialog : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    // English lacks code 053; 日本語 has no section in the pack.
    UseLanguagePack(
        "[Language]\r\n"
        "中文简体=CHS\r\n"
        "English=ENG\r\n"
        "[CHS]\r\n"
        "052=选择语言\r\n"
        "053=请为%s选择语言。\r\n"
        "[ENG]\r\n"
        "052=Language\r\n"
        "058=OK\r\n"
        "040=Cancel\r\n");
  }

  void ListLanguages(const std::string& languages) { AddSetting("Compile", "多语言包", languages, format::info_kind::kBuild); }
};

TEST_F(LanguageDialog, ChoosesTheFirstListedLanguageAtOnce) {
  ListLanguages("English,中文简体,日本語");
  engine->SelectLanguage("中文简体");
  TfrmLanguage dialog;
  EXPECT_EQ(dialog.FOldLanguage, "中文简体");
  EXPECT_EQ(dialog.cb_Language.Items(), (std::vector<std::string>{"English", "中文简体", "日本語"}));
  EXPECT_EQ(dialog.cb_Language.ItemIndex(), 0);
  EXPECT_EQ(engine->FLanguage, "English");
  EXPECT_EQ(dialog.Caption(), "Language");
  EXPECT_EQ(dialog.BitBtn1.Text(), "OK");
  EXPECT_EQ(dialog.BitBtn2.Text(), "Cancel");
  EXPECT_EQ(dialog.Label1.Caption(), "请选择安装向导在安装设置过程中，所显示的语言类型。");
  EXPECT_EQ(dialog.ClientWidth(), 396);
  EXPECT_EQ(dialog.ClientHeight(), 141);
}

TEST_F(LanguageDialog, ALanguageWithoutACodeKeepsTheTextGivenLast) {
  ListLanguages("中文简体,English");
  TfrmLanguage dialog;
  EXPECT_EQ(dialog.Label1.Caption(), "请为测试软件选择语言。");
  dialog.cb_Language.SetItemIndex(1);
  dialog.cb_LanguageChange();
  EXPECT_EQ(dialog.Caption(), "Language");
  EXPECT_EQ(dialog.Label1.Caption(), "请为测试软件选择语言。");
  dialog.cb_Language.SetItemIndex(0);
  dialog.cb_LanguageChange();
  EXPECT_EQ(dialog.Caption(), "选择语言");
}

// The kit's English pack, as `pkgtool new --language en` lists it: the dialog offers 中文简体 and
// English; English gives its texts, and going back to 中文简体 the built-in ones again.
class KitLanguagePack : public WizardTest {};

TEST_F(KitLanguagePack, OffersChineseAndEnglishAndGoesBackToTheBuiltInTexts) {
  const std::vector<unsigned char> pack = FixtureBytes("english.ini");
  UseLanguagePack(std::string(pack.begin(), pack.end()));
  AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
  AddSetting("Compile", "多语言包", "中文简体,English", format::info_kind::kBuild);
  TfrmLanguage dialog;
  EXPECT_EQ(dialog.cb_Language.Items(), (std::vector<std::string>{"中文简体", "English"}));
  EXPECT_EQ(dialog.Caption(), "语言选择");
  dialog.cb_Language.SetItemIndex(1);
  dialog.cb_LanguageChange();
  EXPECT_EQ(dialog.Caption(), "Select Setup Language");
  EXPECT_EQ(dialog.BitBtn1.Text(), "&OK");
  EXPECT_EQ(engine->GetText("039", "下一步(&N)->"), "&Next >");
  EXPECT_EQ(engine->GetText("001", ""), "Welcome to the 测试软件 Setup Wizard");
  dialog.cb_Language.SetItemIndex(0);
  dialog.cb_LanguageChange();
  EXPECT_EQ(dialog.Caption(), "语言选择");
  EXPECT_EQ(engine->GetText("039", "下一步(&N)->"), "下一步(&N)->");
}

enum class Ending { OkButton, EnterKey, CancelButton, EscapeKey, CloseBox };

struct EndingCase {
  const char* what;
  Ending ending;
  int result;
  const char* language;  // chosen afterwards
  const char* caption;   // text 052 afterwards
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.what; }

class LanguageDialogEnding : public LanguageDialog, public testing::WithParamInterface<EndingCase> {};

TEST_P(LanguageDialogEnding, KeepsTheChoiceOnlyWithOk) {
  const EndingCase& c = GetParam();
  ListLanguages("中文简体,English");
  engine->SelectLanguage("中文简体");
  TfrmLanguage dialog;
  PostSelect(dialog.cb_Language, 1);
  HWND focus = dialog.cb_Language.Handle();
  switch (c.ending) {
    case Ending::OkButton:
      PostClick(dialog.BitBtn1);
      break;
    case Ending::EnterKey:
      PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
      break;
    case Ending::CancelButton:
      PostClick(dialog.BitBtn2);
      break;
    case Ending::EscapeKey:
      PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
      break;
    case Ending::CloseBox:
      PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
      break;
  }
  EXPECT_EQ(dialog.ShowModal(), c.result);
  EXPECT_EQ(engine->FLanguage, c.language);
  EXPECT_EQ(engine->GetText("052", ""), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LanguageDialogEnding,
    testing::Values(EndingCase{"OkButton", Ending::OkButton, ui::mrOk, "English", "Language"},
                    EndingCase{"EnterKey", Ending::EnterKey, ui::mrOk, "English", "Language"},
                    EndingCase{"CancelButton", Ending::CancelButton, ui::mrCancel, "中文简体", "选择语言"},
                    EndingCase{"EscapeKey", Ending::EscapeKey, ui::mrCancel, "中文简体", "选择语言"},
                    EndingCase{"CloseBox", Ending::CloseBox, ui::mrCancel, "中文简体", "选择语言"}),
    [](const testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.what); });

TEST_F(LanguageDialog, CancelToALanguageWithoutSectionKeepsTheLastTexts) {
  ListLanguages("English,中文简体");
  engine->SelectLanguage("日本語");  // not in the pack: no texts loaded
  TfrmLanguage dialog;
  PostClick(dialog.BitBtn2);
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
  EXPECT_EQ(engine->FLanguage, "日本語");
  EXPECT_EQ(engine->GetText("052", "语言选择"), "Language");
}

TEST_F(LanguageDialog, WithoutListedLanguagesFillsNothingAndChoosesNothing) {
  engine->SelectLanguage("中文简体");
  TfrmLanguage dialog;
  EXPECT_TRUE(dialog.cb_Language.Items().empty());
  EXPECT_EQ(dialog.Caption(), "语言选择");
  EXPECT_EQ(engine->FLanguage, "中文简体");
  PostClick(dialog.BitBtn1);
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(engine->FLanguage, "中文简体");
}

}  // namespace
}  // namespace wizard_test
