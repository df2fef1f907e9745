// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "text/IniFile.h"
#include "text/LanguageTexts.h"

#include <gtest/gtest.h>

namespace {

const std::string kPack =
    "; language pack\r\n"
    "[Language]\r\n"
    "中文简体 = Chinese\r\n"
    "english=English\n"
    "[chinese]\r\n"
    "001=欢迎使用“%s”安装向导\r\n"
    "002=\r\n"
    "003 =  \"  quoted  \"  \r\n"
    "001=second copy\r\n"
    "no equals sign\r\n"
    "053=请选择\xB1\x41=x\r"
    "[English]\n"
    "001=Welcome to %S\n"
    "[Chinese]\n"
    "099=from the second section of that name\n";

TEST(IniFile, FollowsTheWindowsRules) {
  TIniFile ini(kPack);
  EXPECT_EQ(ini.ReadString("LANGUAGE", "中文简体", ""), "Chinese");
  EXPECT_EQ(ini.ReadString("Chinese", "003", ""), "  quoted  ");
  EXPECT_EQ(ini.ReadString("Chinese", "002", "default"), "");
  EXPECT_EQ(ini.ReadString("Chinese", "001", ""), "欢迎使用“%s”安装向导");
  EXPECT_EQ(ini.ReadString("Chinese", "053", ""), "请选择\xB1\x41=x");
  EXPECT_EQ(ini.ReadString("Chinese", "099", "absent"), "absent");
  EXPECT_EQ(ini.ReadString("Missing", "001", "absent"), "absent");
  EXPECT_EQ(ini.ReadSection("chinese"), (std::vector<std::string>{"001", "002", "003", "001", "053"}));
}

TEST(IniFile, CutsValuesTo2047BytesOnACharacterBoundary) {
  std::string longValue = "a" + std::string(2100, 'x');
  std::string chinese;
  for (int i = 0; i < 1100; ++i) chinese += "\xD6\xD0";
  TIniFile ini("[s]\nk=" + longValue + "\nc=" + chinese + "\n");
  EXPECT_EQ(ini.ReadString("s", "k", "").size(), 2047u);
  EXPECT_EQ(ini.ReadString("s", "c", "").size(), 2046u);
}

TEST(IniFile, SectionNamesEndAtTheFirstRealClosingBracket) {
  // 郵 (E0 5D), 註 (D4 5D) and 閉 (E9 5D) end in the byte of "]".
  struct Case {
    std::string header, section;
  } cases[] = {
      {"[郵件]", "郵件"},
      {"[註冊]", "註冊"},
      {"[開閉]", "開閉"},
      {"[郵]", "郵"},
      {"[ 郵件 ]", "郵件"},
      {"[plain]", "plain"},
      {"[a]b]", "a"},
      {"[郵]x]", "郵"},
      {"[no end", "no end"},
  };
  for (const Case& c : cases) {
    TIniFile pack("[Language]\r\n名称=" + c.section + "\r\n" + c.header + "\r\n001=text\r\n");
    EXPECT_EQ(pack.ReadString(c.section, "001", "absent"), "text") << c.header;
    std::vector<std::string> texts;
    EXPECT_TRUE(LoadLanguageTexts(pack, "名称", texts)) << c.header;
    EXPECT_EQ(texts, std::vector<std::string>{"001=text"}) << c.header;
  }
}

TEST(LanguageTexts, LoadsTheChosenLanguageInFileOrder) {
  TIniFile pack(kPack);
  std::vector<std::string> texts = {"old=kept"};
  EXPECT_FALSE(LoadLanguageTexts(pack, "Deutsch", texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"old=kept"}));
  ASSERT_TRUE(LoadLanguageTexts(pack, "中文简体", texts));
  EXPECT_EQ(texts.front(), "001=欢迎使用“%s”安装向导");
  EXPECT_EQ(texts[3], "001=欢迎使用“%s”安装向导");  // a duplicate key reads its first value
}

TEST(LanguageTexts, PackTextWinsEvenWhenEmptyAndProductNameFillsEveryPlaceholder) {
  TIniFile pack(kPack);
  std::vector<std::string> texts;
  ASSERT_TRUE(LoadLanguageTexts(pack, "中文简体", texts));
  EXPECT_EQ(LocalizedText(texts, "001", "built-in", "产品"), "欢迎使用“产品”安装向导");
  EXPECT_EQ(LocalizedText(texts, "002", "built-in %s", "产品"), "");
  EXPECT_EQ(LocalizedText(texts, "050", "built-in %s and %s", "产品"), "built-in 产品 and 产品");
  ASSERT_TRUE(LoadLanguageTexts(pack, "english", texts));
  EXPECT_EQ(LocalizedText(texts, "001", "", "App"), "Welcome to App");
  bool found = true;
  EXPECT_EQ(LookupText(texts, "067", found), "");
  EXPECT_FALSE(found);
}

}  // namespace
