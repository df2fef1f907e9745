#include "settings/DocumentText.h"

#include <cstddef>
#include <cstdint>

#include "text/GbkText.h"

namespace doctext {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// A browser looks for the charset declaration in the first 1024 bytes; a little more costs nothing
// and finds a declaration behind a long comment.
constexpr std::size_t kCharsetScanLength = 4096;

bool EndsWithIgnoreCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  // The suffix is ASCII and starts with '.', which is never the second byte of a GBK character,
  // so a match at the end is a match of whole characters.
  return gbk::EqualsIgnoreAsciiCase(tail, suffix);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool DeclaresUtf8(std::string_view html) {
  const std::string_view head = html.substr(0, kCharsetScanLength);
  for (std::size_t at = gbk::FindIgnoreAsciiCase(head, "charset"); at != gbk::npos;
       at = gbk::FindIgnoreAsciiCase(head, "charset", at + 7)) {
    std::size_t pos = at + 7;
    while (pos < head.size() && IsHtmlSpace(head[pos])) ++pos;
    if (pos >= head.size() || head[pos] != '=') continue;
    ++pos;
    while (pos < head.size() && (IsHtmlSpace(head[pos]) || head[pos] == '"' || head[pos] == '\'')) ++pos;
    std::string value;
    while (pos < head.size() && (IsAsciiLetter(head[pos]) || IsAsciiDigit(head[pos]) || head[pos] == '-')) {
      value += AsciiLower(head[pos++]);
    }
    return value == "utf-8" || value == "utf8";
  }
  return false;
}

// ---- HTML to text ----

struct TNamedEntity {
  const char* Name;
  char32_t Code;
};

constexpr TNamedEntity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"middot", 0xB7},
    {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"hellip", 0x2026}, {"times", 0xD7},
};

// Elements whose contents a reader never sees.
bool IsHiddenElement(std::string_view name) { return name == "script" || name == "style" || name == "title"; }

// Blocks that stand on lines of their own: their start and end tags begin a new line unless the
// text is at the start of one already. <br> always ends the line.
bool IsBlockElement(std::string_view name) {
  if (name == "p" || name == "div" || name == "li" || name == "tr") return true;
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

class THtmlText {
 public:
  explicit THtmlText(std::string_view html) : FHtml(html) {}

  std::string Run() {
    while (FPos < FHtml.size()) {
      const char c = FHtml[FPos];
      if (c == '<' && Markup()) continue;
      if (c == '&') {
        Entity();
        continue;
      }
      if (IsHtmlSpace(c) && FPreDepth == 0) {
        FPendingSpace = true;
        ++FPos;
        continue;
      }
      if (c == '\r' && FPreDepth > 0) {  // a CR LF pair inside <pre> is one line end
        ++FPos;
        if (FPos >= FHtml.size() || FHtml[FPos] != '\n') NewLine();
        continue;
      }
      if (c == '\n' && FPreDepth > 0) {
        ++FPos;
        NewLine();
        continue;
      }
      Emit(std::string_view(&FHtml[FPos], 1));
      ++FPos;
    }
    return FOut;
  }

 private:
  // Text goes out with at most one blank between words and none at the start of a line.
  void Emit(std::string_view text) {
    if (FPendingSpace && !FOut.empty() && FOut.back() != '\n') FOut += ' ';
    FPendingSpace = false;
    FOut += text;
  }
  void NewLine() {
    FPendingSpace = false;
    while (!FOut.empty() && FOut.back() == ' ') FOut.pop_back();
    FOut += '\n';
  }

  void Entity() {
    const std::size_t start = FPos + 1;
    std::string out;
    if (start < FHtml.size() && FHtml[start] == '#') {
      std::size_t pos = start + 1;
      const bool hex = pos < FHtml.size() && (FHtml[pos] == 'x' || FHtml[pos] == 'X');
      if (hex) ++pos;
      const std::size_t digitsStart = pos;
      std::uint32_t value = 0;
      for (; pos < FHtml.size(); ++pos) {
        const char d = FHtml[pos];
        int digit = -1;
        if (IsAsciiDigit(d)) digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
        if (digit < 0) break;
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
      if (pos > digitsStart) {
        if (pos < FHtml.size() && FHtml[pos] == ';') ++pos;
        AppendUtf8(out, value == 0 ? kReplacement : static_cast<char32_t>(value));
        Emit(out);
        FPos = pos;
        return;
      }
    } else {
      std::size_t pos = start;
      while (pos < FHtml.size() && (IsAsciiLetter(FHtml[pos]) || IsAsciiDigit(FHtml[pos]))) ++pos;
      if (pos < FHtml.size() && FHtml[pos] == ';') {
        const std::string_view name = FHtml.substr(start, pos - start);
        for (const TNamedEntity& entity : kEntities) {
          if (name == entity.Name) {
            AppendUtf8(out, entity.Code);
            Emit(out);
            FPos = pos + 1;
            return;
          }
        }
      }
    }
    Emit("&");
    ++FPos;
  }

  // At a '<': consumes a comment, declaration or tag and returns true; false when the '<' is
  // plain text ("a < b").
  bool Markup() {
    const std::string_view rest = FHtml.substr(FPos);
    if (StartsWith(rest, "<!--")) {
      const std::size_t end = FHtml.find("-->", FPos + 4);
      FPos = end == std::string_view::npos ? FHtml.size() : end + 3;
      return true;
    }
    if (StartsWith(rest, "<!") || StartsWith(rest, "<?")) {
      SkipPast('>', FPos + 2);
      return true;
    }
    std::size_t pos = FPos + 1;
    const bool closing = pos < FHtml.size() && FHtml[pos] == '/';
    if (closing) ++pos;
    if (pos >= FHtml.size() || !IsAsciiLetter(FHtml[pos])) return false;
    std::string name;
    while (pos < FHtml.size() && (IsAsciiLetter(FHtml[pos]) || IsAsciiDigit(FHtml[pos]))) name += AsciiLower(FHtml[pos++]);
    const std::size_t tagEnd = TagEnd(pos);
    if (tagEnd == std::string_view::npos) {  // left open at the end: dropped with the rest
      FPos = FHtml.size();
      return true;
    }
    FPos = tagEnd + 1;
    if (!closing && IsHiddenElement(name)) {
      SkipElementContents(name);
      return true;
    }
    if (name == "pre") {
      if (!closing) ++FPreDepth;
      else if (FPreDepth > 0) --FPreDepth;
    }
    if (name == "br") {
      NewLine();
    } else if (IsBlockElement(name) && !FOut.empty() && FOut.back() != '\n') {
      NewLine();
    }
    return true;
  }

  // The '>' that ends a tag whose attributes start at `pos`; '>' inside quoted values does not.
  std::size_t TagEnd(std::size_t pos) const {
    char quote = 0;
    for (; pos < FHtml.size(); ++pos) {
      const char c = FHtml[pos];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return pos;
      }
    }
    return std::string_view::npos;
  }

  void SkipPast(char c, std::size_t from) {
    const std::size_t end = FHtml.find(c, from);
    FPos = end == std::string_view::npos ? FHtml.size() : end + 1;
  }

  // Script, style and title hold raw text up to their own end tag, "<" and comments included.
  void SkipElementContents(const std::string& name) {
    const std::string endTag = "</" + name;
    for (std::size_t at = FHtml.find("</", FPos); at != std::string_view::npos; at = FHtml.find("</", at + 2)) {
      const std::string_view candidate = FHtml.substr(at, endTag.size());
      const std::size_t after = at + endTag.size();
      if (gbk::EqualsIgnoreAsciiCase(candidate, endTag) &&
          (after >= FHtml.size() || !IsAsciiLetter(FHtml[after]))) {
        SkipPast('>', after);
        return;
      }
    }
    FPos = FHtml.size();
  }

  std::string_view FHtml;
  std::size_t FPos = 0;
  std::string FOut;
  bool FPendingSpace = false;
  int FPreDepth = 0;
};

}  // namespace

TDocumentKind DocumentKindOf(std::string_view fileName) {
  if (EndsWithIgnoreCase(fileName, ".rtf")) return TDocumentKind::RichText;
  if (EndsWithIgnoreCase(fileName, ".htm") || EndsWithIgnoreCase(fileName, ".html")) return TDocumentKind::Html;
  return TDocumentKind::PlainText;
}

bool IsTextFileName(std::string_view fileName) { return EndsWithIgnoreCase(fileName, ".txt"); }

TDetectedText DetectEncoding(std::string_view bytes, bool html) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return {TTextEncoding::Utf8, bytes.substr(3)};
  if (StartsWith(bytes, "\xFF\xFE")) return {TTextEncoding::Utf16LE, bytes.substr(2)};
  if (StartsWith(bytes, "\xFE\xFF")) return {TTextEncoding::Utf16BE, bytes.substr(2)};
  if (html && DeclaresUtf8(bytes)) return {TTextEncoding::Utf8, bytes};
  return {TTextEncoding::Gbk, bytes};
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? (char32_t{first} << 8 | second) : (char32_t{second} << 8 | first);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

std::string DecodeToUtf8(std::string_view bytes, bool html, const TGbkToUtf8& gbkToUtf8) {
  const TDetectedText detected = DetectEncoding(bytes, html);
  switch (detected.Encoding) {
    case TTextEncoding::Utf8:
      return std::string(detected.Body);
    case TTextEncoding::Utf16LE:
      return Utf16ToUtf8(detected.Body, false);
    case TTextEncoding::Utf16BE:
      return Utf16ToUtf8(detected.Body, true);
    case TTextEncoding::Gbk:
    default:
      return gbkToUtf8(detected.Body);
  }
}

std::string HtmlToText(std::string_view html) { return THtmlText(html).Run(); }

}  // namespace doctext
