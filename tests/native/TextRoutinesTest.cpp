/*
 * Checks the text helpers on tables of input and expected result: splitting and joining paths,
 * searching and replacing, taking paths apart, comma lists and size texts. Strings are GBK bytes,
 * in which the second byte of a character can equal a backslash or a letter, so many tables hold
 * such a character to show that a search steps over whole characters. The comma list is tested in
 * both directions, and what the writer produces must read back as the same items.
 */
#include "text/CommaList.h"
#include "settings/SizeText.h"
#include "text/TextRoutines.h"

#include <gtest/gtest.h>

namespace {

// "\x95\x5C" is a Chinese character whose second byte is the backslash; "\xB1\x41" ends in 'A'.
const std::string kBackslashChar = "\x95\x5C";

// Separators match regardless of case, and "xAbyaBz" split at "AB" gives x, y, z. In the last case
// the 0x41 belongs to the character before it, so the split happens at the "a" and the empty rest
// is dropped. That literal is in two parts because the hex escape would otherwise swallow the "a".
TEST(SplitText, DropsEmptyPiecesAndStepsOverChineseCharacters) {
  struct Case {
    std::string text, separator;
    TStringList expected;
  } cases[] = {
      {"C:\\a\\\\b\\", "\\", {"C:", "a", "b"}},
      {"abc", "\\", {"abc"}},
      {"", "\\", {}},
      {"\\\\", "\\", {}},
      {"xAby" "aBz", "AB", {"x", "y", "z"}},
      {"C:\\" + kBackslashChar + "\\d", "\\", {"C:", kBackslashChar, "d"}},
      {"\xB1\x41" "a", "A", {"\xB1\x41"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.text;
}

// An empty sub also takes the trailing backslash off the base, while an empty base still puts one
// before "bin".
TEST(JoinPath, KeepsExactlyOneSeparator) {
  struct Case {
    std::string base, sub, expected;
  } cases[] = {
      {"C:\\App\\", "\\bin", "C:\\App\\bin"},
      {"C:\\App\\", "bin", "C:\\App\\bin"},
      {"C:\\App", "bin", "C:\\App\\bin"},
      {"C:\\App\\", "", "C:\\App"},
      {"", "bin", "\\bin"},
      {"", "", ""},
      // The base ends in a Chinese character, not in a backslash.
      {"C:\\" + kBackslashChar, "x", "C:\\" + kBackslashChar + "\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.base, c.sub), c.expected) << c.base << " + " << c.sub;
  EXPECT_EQ(JoinPathList({"C:", "a", "b"}), "C:\\a\\b");
  EXPECT_EQ(JoinPathList({}), "");
}

TEST(TextAfter, FindsTheFirstSeparatorIgnoringCase) {
  EXPECT_EQ(TextAfter("HKEY_LOCAL_MACHINE\\Software\\App", "\\"), "Software\\App");
  EXPECT_EQ(TextAfter("no separator", "\\"), "no separator");
  EXPECT_EQ(TextAfter("aXbxc", "x"), "bxc");
}

// Inserted text is not searched again; otherwise "%s" replaced by "[%s]" would never end. An empty
// search text leaves the input as it is.
TEST(ReplaceText, ReplacesEveryOccurrenceOnce) {
  EXPECT_EQ(ReplaceText("%s and %S", "%s", "App"), "App and App");
  EXPECT_EQ(ReplaceText("%s", "%s", "[%s]"), "[%s]");
  EXPECT_EQ(ReplaceText("none", "%s", "x"), "none");
  EXPECT_EQ(ReplaceText("a\xB1\x41", "A", "x"), "x\xB1\x41");
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
}

TEST(PathParts, NamesAndFoldersStepOverChineseCharacters) {
  EXPECT_EQ(ExtractFilePath("C:\\App\\app.exe"), "C:\\App\\");
  EXPECT_EQ(ExtractFileName("C:\\App\\app.exe"), "app.exe");
  EXPECT_EQ(ExtractFileName("C:\\" + kBackslashChar + ".txt"), kBackslashChar + ".txt");
  EXPECT_EQ(ExtractFilePath("app.exe"), "");
  EXPECT_EQ(ExtractFileName("D:app.exe"), "app.exe");
  // Windows reads "/" as "\", so it separates the name too.
  EXPECT_EQ(ExtractFileName("D:\\build\\../../windows/evil.txt"), "evil.txt");
  EXPECT_EQ(ExtractFilePath("D:\\build\\../x.txt"), "D:\\build\\../");
}

// Outside quotes a space separates like a comma. An empty item after the last comma counts in "a,"
// but not in "a, ", and a NUL ends the text.
TEST(CommaList, ReadsItemsAsTheSettingsWriteThem) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a,b", {"a", "b"}},
      {"  a , b ", {"a", "b"}},
      {"a b,c", {"a", "b", "c"}},
      {"\"C:\\Program Files\\a.exe\",x", {"C:\\Program Files\\a.exe", "x"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {",", {"", ""}},
      {"\"\"", {""}},
      {"\"ab\"cd,e", {"ab", "cd", "e"}},
      {"\"unterminated, quote", {"unterminated, quote"}},
      {std::string("a\0,b", 4), {"a"}},
      {"\xD6\xD0\xCE\xC4,\xB1\x41", {"\xD6\xD0\xCE\xC4", "\xB1\x41"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommaList(c.text), c.expected) << c.text;
}

// An empty list and a list of one empty item have to differ, hence the pair of quotes for the
// latter.
TEST(CommaList, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(WriteCommaList({"a", "b c", "d,e", "f\"g", "\xD6\xD0"}), "a,\"b c\",\"d,e\",\"f\"\"g\",\xD6\xD0");
  EXPECT_EQ(WriteCommaList({""}), "\"\"");
  EXPECT_EQ(WriteCommaList({}), "");
  std::vector<std::string> items = {"x y", "", "\"q\"", "tab\there", "\xB1\x41"};
  EXPECT_EQ(ParseCommaList(WriteCommaList(items)), items);
}

// Exactly 1024 of a unit stays in that unit; 1025 bytes are 1.00098 KB, shown as 1.00KB.
TEST(FormatSizeText, StepsUpOnlyAboveEachUnit) {
  struct Case {
    std::int64_t bytes;
    const char* expected;
  } cases[] = {
      {0, "0.00Byte"},          {1024, "1024.00Byte"},     {1025, "1.00KB"},
      {1536, "1.50KB"},         {1048576, "1024.00KB"},    {1048577, "1.00MB"},
      {1073741824, "1024.00MB"}, {5368709120, "5.00GB"},   {-5, "-5.00Byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSizeText(c.bytes, "."), c.expected) << c.bytes;
  EXPECT_EQ(FormatSizeText(1536, ","), "1,50KB");
}

}  // namespace
