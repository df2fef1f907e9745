// pkgtool winget: the installer's hash and what winget would refuse in the manifests' fields.

#include <gtest/gtest.h>

#include <string>

#include "Sha256.h"
#include "WingetManifest.h"

using namespace pkgtool;

namespace {

// Feeds the text in pieces of `piece` bytes, the last one cut to what is left. `piece` must not be
// 0, or the loop would not advance. Empty text skips Update altogether, so its digest comes from
// Finish alone.
std::string Digest(const std::string& text, std::size_t piece) {
  Sha256 hash;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    hash.Update(reinterpret_cast<const std::uint8_t*>(text.data()) + at, std::min(piece, text.size() - at));
  }
  return HexDigest(hash.Finish());
}

// Facts that WingetProblems accepts as they stand. Tests change one field at a time, so a problem
// found afterwards comes from that change.
WingetFacts SoundFacts() {
  WingetFacts facts;
  facts.Identifier = "示例软件工作室.示例记事本";
  facts.Version = "1.2";
  facts.Locale = "zh-CN";
  facts.Publisher = "示例软件工作室";
  facts.PackageName = "示例记事本";
  facts.License = "Proprietary";
  facts.ShortDescription = "示例记事本";
  facts.DisplayName = "示例记事本1.2";
  facts.ProductCode = "5B0C6E2A-3F1D-4C8B-9E7A-2D4F6A8C0E1B";
  facts.Architecture = "x86";
  facts.InstallerUrl = "https://example.com/setup.exe";
  facts.InstallerSha256 = std::string(64, 'A');
  return facts;
}

}  // namespace

// FIPS 180-4's examples, fed whole and in pieces that cross the 64-byte blocks unevenly.
TEST(Sha256, GivesThePublishedDigestsWhateverThePieces) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
  };
  for (const auto& c : cases) {
    // Pieces of 7 straddle the block borders, 64 is exactly one block, and 1000 is fifteen blocks
    // and 40 bytes. The last size passes the whole text in one call; its + 1 keeps the piece from
    // being 0 for the empty text.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}, c.text.size() + 1}) {
      EXPECT_EQ(Digest(c.text, piece), c.digest) << c.text.size() << " bytes in pieces of " << piece;
    }
  }
}

// White space, the dot of "Co." and characters such as / and : are dropped from both names, which
// are then joined by a dot. A part is cut at 32 characters, not bytes: the long publisher has 35
// and loses three. When nothing is left of either name, the identifier is empty.
TEST(WingetManifest, TheIdentifierIsMadeOfPublisherAndProductWithoutWhatItMayNotHold) {
  const struct {
    const char* publisher;
    const char* package;
    const char* id;
  } cases[] = {
      {"示例软件工作室", "示例记事本", "示例软件工作室.示例记事本"},
      {"Example Soft Co.", "Note Pad 2", "ExampleSoftCo.NotePad2"},
      {"A/B:C*D?", "E\"F<G>H|I\\J", "ABCD.EFGHIJ"},
      {"全角　空格", "x", "全角空格.x"},  // U+3000 is white space too
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五", "p",
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二.p"},  // 32 characters
      {"...", "App", ""},
      {"Company", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultWingetIdentifier(c.publisher, c.package), c.id) << c.publisher << " / " << c.package;
    // An empty identifier means that none could be made. The others go back through
    // WingetProblems, so that what is proposed by default is not refused later.
    if (*c.id != '\0') {
      WingetFacts facts = SoundFacts();
      facts.Identifier = c.id;
      EXPECT_TRUE(WingetProblems(facts).empty()) << c.id;
    }
  }
}

TEST(WingetManifest, FieldsWingetWouldRefuseAreNamed) {
  // The starting point must be free of problems, or the cases below could pass on a problem they
  // did not cause.
  EXPECT_TRUE(WingetProblems(SoundFacts()).empty());
  const struct {
    const char* field;  // the problem names it
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(WingetFacts&);
  } cases[] = {
      {"PackageIdentifier", [](WingetFacts& f) { f.Identifier = "OnlyOnePart"; }},
      {"PackageIdentifier", [](WingetFacts& f) { f.Identifier = "A..B"; }},
      {"PackageIdentifier", [](WingetFacts& f) { f.Identifier = "A.B C"; }},
      {"PackageIdentifier", [](WingetFacts& f) { f.Identifier = "A.B.C.D.E.F.G.H.I"; }},
      {"PackageIdentifier", [](WingetFacts& f) { f.Identifier = "A." + std::string(33, 'b'); }},
      {"PackageVersion", [](WingetFacts& f) { f.Version = "1/2"; }},
      {"PackageVersion", [](WingetFacts& f) { f.Version = ""; }},
      {"locale", [](WingetFacts& f) { f.Locale = "chinese"; }},
      {"locale", [](WingetFacts& f) { f.Locale = "zh_CN"; }},
      {"Publisher", [](WingetFacts& f) { f.Publisher = "甲"; }},
      {"PackageName", [](WingetFacts& f) { f.PackageName = ""; }},
      {"License", [](WingetFacts& f) { f.License = "MI"; }},
      {"ShortDescription", [](WingetFacts& f) { f.ShortDescription = std::string(257, 'd'); }},
      {"DisplayName", [](WingetFacts& f) { f.DisplayName = std::string(257, 'n'); }},
      {"ProductCode", [](WingetFacts& f) { f.ProductCode = ""; }},
      {"InstallerUrl", [](WingetFacts& f) { f.InstallerUrl = "ftp://example.com/setup.exe"; }},
      {"InstallerUrl", [](WingetFacts& f) { f.InstallerUrl = "https://"; }},
      {"InstallerSha256", [](WingetFacts& f) { f.InstallerSha256 = "12"; }},
      {"Architecture", [](WingetFacts& f) { f.Architecture = "arm64"; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that changes do not add up.
    WingetFacts facts = SoundFacts();
    c.change(facts);
    const std::vector<std::string> problems = WingetProblems(facts);
    ASSERT_FALSE(problems.empty()) << c.field;
    // Just the first problem is looked at, which is enough because a single field was changed. The
    // assertion before it keeps problems[0] from being read in an empty list.
    EXPECT_NE(problems[0].find(c.field), std::string::npos) << problems[0];
  }
  // Locales the schema's pattern takes.
  for (const char* locale : {"en-US", "zh-Hans-CN", "fil", "i-klingon", "x-private-ab"}) {
    // Accepted are a script between language and region, a three-letter language without a region,
    // and the i- and x- forms; zh_CN above fails on its underscore.
    WingetFacts facts = SoundFacts();
    facts.Locale = locale;
    EXPECT_TRUE(WingetProblems(facts).empty()) << locale;
  }
}

TEST(WingetManifest, APublisherUrlThatIsNoWebAddressIsLeftOut) {
  WingetFacts facts = SoundFacts();
  facts.PublisherUrl = "www.example.com";
  EXPECT_EQ(WingetManifests(facts)[2].Text.find("PublisherUrl"), std::string::npos);
  facts.PublisherUrl = "HTTP://www.example.com/";
  EXPECT_NE(WingetManifests(facts)[2].Text.find("PublisherUrl: \"HTTP://www.example.com/\""), std::string::npos);
}
