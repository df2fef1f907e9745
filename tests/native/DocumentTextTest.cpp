// Encodings of agreement and readme files, and the plain text of an HTML page.

#include "settings/DocumentText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using doctext::TDocumentKind;
using doctext::TTextEncoding;

// Code page 936 for the two characters the cases use ("中文"); any other byte above ASCII
// becomes "?", so a case shows which bytes went through the GBK conversion.
std::string StubGbkToUtf8(std::string_view gbk) {
  std::string out;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const std::string_view rest = gbk.substr(i);
    if (rest.substr(0, 2) == "\xD6\xD0") {
      out += "\xE4\xB8\xAD";
      ++i;
    } else if (rest.substr(0, 2) == "\xCE\xC4") {
      out += "\xE6\x96\x87";
      ++i;
    } else if (static_cast<unsigned char>(gbk[i]) < 0x80) {
      out += gbk[i];
    } else {
      out += "?";
    }
  }
  return out;
}

constexpr char kUtf8Middle[] = "\xE4\xB8\xAD";  // 中
constexpr char kUtf8Text[] = "\xE6\x96\x87";    // 文

struct DecodeCase {
  const char* name;
  std::string bytes;
  bool html;
  TTextEncoding encoding;
  std::string utf8;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, FollowsTheMarkOrTheDeclarationElseGbk) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(doctext::DetectEncoding(c.bytes, c.html).Encoding, c.encoding);
  EXPECT_EQ(doctext::DecodeToUtf8(c.bytes, c.html, StubGbkToUtf8), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    testing::Values(
        DecodeCase{"empty", "", false, TTextEncoding::Gbk, ""},
        DecodeCase{"gbk_without_mark", "\xD6\xD0\xCE\xC4 a", false, TTextEncoding::Gbk, "\xE4\xB8\xAD\xE6\x96\x87 a"},
        DecodeCase{"utf8_mark_dropped", "\xEF\xBB\xBF\xE4\xB8\xAD" "a", false, TTextEncoding::Utf8, "\xE4\xB8\xAD" "a"},
        DecodeCase{"utf8_mark_alone", "\xEF\xBB\xBF", false, TTextEncoding::Utf8, ""},
        DecodeCase{"utf8_without_mark_is_taken_for_gbk", "\xE4\xB8\xAD", false, TTextEncoding::Gbk, "???"},
        DecodeCase{"utf16le", std::string("\xFF\xFE\x2D\x4E\x41\x00", 6), false, TTextEncoding::Utf16LE,
                   std::string(kUtf8Middle) + "A"},
        DecodeCase{"utf16be", std::string("\xFE\xFF\x4E\x2D\x00\x41", 6), false, TTextEncoding::Utf16BE,
                   std::string(kUtf8Middle) + "A"},
        DecodeCase{"utf16_odd_last_byte_dropped", std::string("\xFF\xFE\x41\x00\x42", 5), false, TTextEncoding::Utf16LE,
                   "A"},
        DecodeCase{"utf16_surrogate_pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), false, TTextEncoding::Utf16LE,
                   "\xF0\x9F\x98\x80"},
        DecodeCase{"utf16_lone_surrogate_replaced", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6), false,
                   TTextEncoding::Utf16LE, "\xEF\xBF\xBD" "A"},
        DecodeCase{"utf16_mark_alone", "\xFF\xFE", false, TTextEncoding::Utf16LE, ""},
        DecodeCase{"html_meta_charset_utf8", "<meta charset=\"UTF-8\">\xE4\xB8\xAD", true, TTextEncoding::Utf8,
                   "<meta charset=\"UTF-8\">\xE4\xB8\xAD"},
        DecodeCase{"html_http_equiv_utf8", "<meta http-equiv=Content-Type content='text/html; charset = utf8'>", true,
                   TTextEncoding::Utf8, "<meta http-equiv=Content-Type content='text/html; charset = utf8'>"},
        DecodeCase{"html_charset_gb2312_is_gbk", "<meta charset=gb2312>\xD6\xD0", true, TTextEncoding::Gbk,
                   "<meta charset=gb2312>\xE4\xB8\xAD"},
        DecodeCase{"html_charset_utf8_prefix_only", "<meta charset=utf-80>", true, TTextEncoding::Gbk,
                   "<meta charset=utf-80>"},
        DecodeCase{"charset_ignored_in_plain_text", "charset=utf-8", false, TTextEncoding::Gbk, "charset=utf-8"},
        DecodeCase{"charset_late_in_the_file_ignored", std::string(5000, ' ') + "<meta charset=utf-8>", true,
                   TTextEncoding::Gbk, std::string(5000, ' ') + "<meta charset=utf-8>"}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

TEST(DocumentKind, ByExtensionIgnoringAsciiCase) {
  struct Case {
    const char* name;
    TDocumentKind kind;
    bool text;
  };
  const Case cases[] = {
      {"C:\\a\\License.RTF", TDocumentKind::RichText, false}, {"readme.htm", TDocumentKind::Html, false},
      {"readme.HTML", TDocumentKind::Html, false},            {"readme.txt", TDocumentKind::PlainText, true},
      {"readme.TxT", TDocumentKind::PlainText, true},         {"readme", TDocumentKind::PlainText, false},
      {"rtf", TDocumentKind::PlainText, false},               {"a.html.bak", TDocumentKind::PlainText, false},
      {"\xD6\xD0.htm", TDocumentKind::Html, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doctext::DocumentKindOf(c.name), c.kind) << c.name;
    EXPECT_EQ(doctext::IsTextFileName(c.name), c.text) << c.name;
  }
}

struct HtmlCase {
  const char* name;
  std::string html;
  std::string text;
};

void PrintTo(const HtmlCase& c, std::ostream* os) { *os << c.name; }

class HtmlText : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlText, ShowsWhatAReaderSees) { EXPECT_EQ(doctext::HtmlToText(GetParam().html), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlText,
    testing::Values(
        HtmlCase{"tags_dropped", "<html><body><b>bold</b> and <a href=\"x\">link</a></body></html>", "bold and link"},
        HtmlCase{"white_space_collapsed", "  one \r\n\t two  ", "one two"},
        HtmlCase{"line_breaks", "a<br>b<BR/>c<p>d</p>e<div>f</div><ul><li>g</li><li>h</li></ul><table><tr><td>i</td></tr></table>",
                 "a\nb\nc\nd\ne\nf\ng\nh\ni\n"},
        HtmlCase{"items_without_end_tags", "<ul><li>one<li>two</ul>", "one\ntwo"},
        HtmlCase{"heading_ends_a_line", "<h1>Title</h1>text", "Title\ntext"},
        HtmlCase{"no_blank_at_line_start", "<p> one </p> <p> two </p>", "one\ntwo\n"},
        HtmlCase{"pre_keeps_white_space", "<pre>a  b\r\n  c</pre> d  e", "a  b\n  c d e"},
        HtmlCase{"basic_entities", "&lt;tag&gt; &amp; &quot;q&quot; &apos;s&apos; a&nbsp;b",
                 "<tag> & \"q\" 's' a\xC2\xA0" "b"},
        HtmlCase{"numeric_entities", "&#20013;&#x6587;&#X41;&#66", std::string(kUtf8Middle) + kUtf8Text + "AB"},
        HtmlCase{"invalid_numeric_entities_replaced", "&#0;&#xD800;&#99999999999;",
                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        HtmlCase{"unknown_or_unfinished_entities_stay", "&bogus; & x &amp &#; &#x;", "&bogus; & x &amp &#; &#x;"},
        HtmlCase{"typographic_entities", "&copy;&mdash;&ldquo;", "\xC2\xA9\xE2\x80\x94\xE2\x80\x9C"},
        HtmlCase{"comments_dropped", "a<!-- <b>hidden</b> -->b<!---->c<!-- unclosed", "abc"},
        HtmlCase{"declarations_dropped", "<!DOCTYPE html><?xml version=\"1.0\"?>text", "text"},
        HtmlCase{"script_and_style_dropped",
                 "<head><title>T</title><style>p { color: red }</style></head>"
                 "<script type=\"x\">if (a < b && c) document.write('</p>');</script >after"
                 "<SCRIPT>x</scriptx></Script>end",
                 "afterend"},
        HtmlCase{"unclosed_script_drops_the_rest", "before<script>alert(1)", "before"},
        HtmlCase{"quoted_greater_than_inside_tag", "<a title=\"x > y\" alt='>'>link</a>", "link"},
        HtmlCase{"unclosed_tag_dropped_with_the_rest", "text<b class=\"x", "text"},
        HtmlCase{"less_than_as_text", "a < b, 1<2, <", "a < b, 1<2, <"},
        HtmlCase{"gbk_text_around_tags_untouched", "<p>\xD6\xD0</p><b>\xCE\xC4</b>\x95\x5C<br>",
                 "\xD6\xD0\n\xCE\xC4\x95\x5C\n"},
        HtmlCase{"empty", "", ""}),
    [](const testing::TestParamInfo<HtmlCase>& param) { return std::string(param.param.name); });

TEST(HtmlText, AGbkPageComesOutAsUtf8WithItsEntities) {
  const std::string page = "<html><head><meta charset=gbk></head><body><p>\xD6\xD0&#x6587;</p>\xCE\xC4</body></html>";
  EXPECT_EQ(doctext::HtmlToText(doctext::DecodeToUtf8(page, true, StubGbkToUtf8)),
            std::string(kUtf8Middle) + kUtf8Text + "\n" + kUtf8Text);
}

}  // namespace
