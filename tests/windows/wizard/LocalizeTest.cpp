// Texts of controls by their Hint codes.

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "WizardTestSupport.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/Label.h"
#include "wizard/EngineTexts.h"

namespace wizard_test {
namespace {

struct LocalizeCase {
  const char* what;
  const char* hint;
  const char* text;
  const char* expected;
};

void PrintTo(const LocalizeCase& c, std::ostream* out) { *out << c.what; }

class LocalizeControlCases : public WizardTest, public testing::WithParamInterface<LocalizeCase> {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
    UseLanguagePack(
        "[Language]\r\n"
        "English=ENG\r\n"
        "[ENG]\r\n"
        "053=Choose the language of %s\r\n"
        "001=\r\n"
        "=Text without a code\r\n");
    engine->SelectLanguage("English");
  }
};

TEST_P(LocalizeControlCases, GivesThePackTextOrKeepsTheTextWithTheProductName) {
  const LocalizeCase& c = GetParam();
  ui::TForm form;
  ui::TLabel label(form, 0, 0, c.text);
  label.Hint = c.hint;
  LocalizeControl(label);
  EXPECT_EQ(label.Caption(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LocalizeControlCases,
    testing::Values(LocalizeCase{"PackText", "053", "请选择", "Choose the language of 测试软件"},
                    LocalizeCase{"EmptyPackTextWins", "001", "欢迎使用“%s”安装向导", ""},
                    LocalizeCase{"CodeNotInPack", "099", "安装%S，然后%s", "安装测试软件，然后测试软件"},
                    LocalizeCase{"NoHint", "", "“%s”安装向导", "“测试软件”安装向导"},
                    LocalizeCase{"NoHintIgnoresTheLineWithoutCode", "", "保持", "保持"}),
    [](const testing::TestParamInfo<LocalizeCase>& param) { return std::string(param.param.what); });

using LocalizeForm = WizardTest;

TEST_F(LocalizeForm, GivesAFormItsCaption) {
  AddSetting("", "产品名称", "测试软件", format::info_kind::kGeneral);
  ui::TForm form;
  form.SetCaption("“%s”安装向导");
  form.Hint = "059";
  LocalizeControl(form);
  EXPECT_EQ(form.Caption(), "“测试软件”安装向导");
  wchar_t shown[64] = {};
  GetWindowTextW(form.Handle(), shown, 64);
  EXPECT_EQ(std::wstring(shown), L"\u201C\u6D4B\u8BD5\u8F6F\u4EF6\u201D\u5B89\u88C5\u5411\u5BFC");
}

}  // namespace
}  // namespace wizard_test
