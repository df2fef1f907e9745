#include "text/GbkText.h"

#include <gtest/gtest.h>

// GBK characters whose second byte is ASCII: these are what byte-wise searching gets wrong.
//   "\x95\x5C" is a character whose second byte is the backslash 0x5C
//   "\xB1\x41" ends in 'A', "\xB1\x61" in 'a', "\x81\x40" in '@'
//   "\xD6\xD0" is the ordinary character for "middle", both bytes high.
namespace {

struct FindCase {
  const char* name;
  std::string text;
  std::string needle;
  std::size_t exact;   // expected result of gbk::Find
  std::size_t folded;  // expected result of gbk::FindIgnoreAsciiCase
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class GbkFind : public testing::TestWithParam<FindCase> {};

TEST_P(GbkFind, MatchesOnlyWholeCharacters) {
  const FindCase& c = GetParam();
  EXPECT_EQ(gbk::Find(c.text, c.needle), c.exact);
  EXPECT_EQ(gbk::FindIgnoreAsciiCase(c.text, c.needle), c.folded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GbkFind,
    testing::Values(
        FindCase{"backslash_inside_character_is_not_a_separator", "C:\x95\x5C" "a", "\\a", gbk::npos, gbk::npos},
        FindCase{"real_backslash_after_such_character", "\x95\x5C\\x", "\\", 2, 2},
        FindCase{"letter_inside_character_not_matched", "\xB1\x41", "A", gbk::npos, gbk::npos},
        FindCase{"folded_letter_inside_character_not_matched", "\xB1\x61", "A", gbk::npos, gbk::npos},
        FindCase{"ascii_case_folded", "%ProgramFiles%", "%PROGRAMFILES%", gbk::npos, 0},
        FindCase{"chinese_needle_exact", "a\xD6\xD0\xB1\x41", "\xB1\x41", 3, 3},
        FindCase{"second_byte_of_chinese_is_not_folded", "\xB1\x61", "\xB1\x41", gbk::npos, gbk::npos},
        FindCase{"needle_cannot_end_inside_character", "\xD6\xD0", "\xD6", gbk::npos, gbk::npos},
        FindCase{"empty_needle_found_at_start", "abc", "", 0, 0},
        FindCase{"lone_lead_byte_at_end", "ab\x81", "\x81", 2, 2}),
    [](const testing::TestParamInfo<FindCase>& p) { return std::string(p.param.name); });

TEST(GbkCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(gbk::ToAsciiUpper("ab\xB1\x61z"), "AB\xB1\x61Z");
  EXPECT_EQ(gbk::ToAsciiLower("AB\xB1\x41Z"), "ab\xB1\x41z");
  EXPECT_TRUE(gbk::EqualsIgnoreAsciiCase("compile", "COMPILE"));
  EXPECT_FALSE(gbk::EqualsIgnoreAsciiCase("\xB1\x61", "\xB1\x41"));
  EXPECT_FALSE(gbk::EqualsIgnoreAsciiCase("ab", "abc"));
  EXPECT_TRUE(gbk::EqualsIgnoreAsciiCase("\xD6\xD0x", "\xD6\xD0X"));
}

TEST(GbkFind, SearchesFromACharacterBoundary) {
  std::string text = "a\\b\x95\x5C\\c";
  EXPECT_EQ(gbk::Find(text, "\\", 0), 1u);
  EXPECT_EQ(gbk::Find(text, "\\", 2), 5u);
  EXPECT_EQ(gbk::Find(text, "\\", text.size()), gbk::npos);
  EXPECT_EQ(gbk::Find(text, "\\", text.size() + 5), gbk::npos);
}

}  // namespace
