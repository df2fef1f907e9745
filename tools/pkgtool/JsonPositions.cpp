#include "JsonPositions.h"

#include <vector>

namespace pkgtool {

namespace {

constexpr std::size_t kMaxDepth = 256;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$';
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TextPosition PositionAt(std::string_view text, std::size_t offset) {
  TextPosition at;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++at.Line;
      at.Column = 1;
    } else if (c != '\r' && !IsContinuation(static_cast<unsigned char>(c))) {
      ++at.Column;
    }
  }
  return at;
}

// One pass over the text; each value's position is taken as the scan reaches it. Positions are
// counted as the scan goes (never from the start again), so a long one-line manifest costs no
// more than a tidy one.
class JsonScanner {
 public:
  JsonScanner(std::string_view text, JsonPositions& positions) : text_(text), positions_(positions) {}

  void Document() {
    SkipBlanks();
    if (AtEnd()) Fail("the manifest is empty: it needs one object, such as {\"Settings\": [], \"Files\": []}");
    Value("", 0);
    SkipBlanks();
    if (!AtEnd()) {
      Fail(Peek() == ',' ? "a comma after the end of the manifest's object"
                         : "more text after the end of the manifest's object: the whole manifest is one { ... }");
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  TextPosition Here() {
    // Columns are counted from the last place a column was known on this line.
    if (columnOffset_ < lineStart_ || columnOffset_ > pos_) {
      columnOffset_ = lineStart_;
      column_ = 1;
    }
    for (; columnOffset_ < pos_; ++columnOffset_) {
      if (!IsContinuation(static_cast<unsigned char>(text_[columnOffset_]))) ++column_;
    }
    return {line_, column_};
  }

  [[noreturn]] void Fail(const std::string& problem) { throw JsonSyntaxError(Here(), pointer_, problem); }
  [[noreturn]] void FailAt(TextPosition at, const std::string& problem) { throw JsonSyntaxError(at, pointer_, problem); }

  void SkipBlanks() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == '\n' || c == '\r') {
        ++pos_;
        if (c == '\r' && Peek() == '\n') ++pos_;
        ++line_;
        lineStart_ = pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*')) {
        Fail("JSON has no comments: remove this one (a note can go into a field of its own only where the "
             "manifest reference allows one)");
      } else {
        return;
      }
    }
  }

  // The word that starts here (letters, digits), for a message.
  std::string WordHere() const {
    std::size_t end = pos_;
    while (end < text_.size() && IsWordCharacter(text_[end]) && end - pos_ < 24) ++end;
    if (end == pos_) {
      end = pos_ + 1;
      while (end < text_.size() && IsContinuation(static_cast<unsigned char>(text_[end]))) ++end;
    }
    return std::string(text_.substr(pos_, end - pos_));
  }

  void Value(const std::string& pointer, std::size_t depth) {
    if (depth > kMaxDepth) Fail("objects and arrays nested more than " + std::to_string(kMaxDepth) + " deep");
    const std::string outer = pointer_;
    pointer_ = pointer;
    positions_.values_.emplace(pointer, Here());
    const char c = Peek();
    if (c == '{') {
      Object(pointer, depth);
    } else if (c == '[') {
      Array(pointer, depth);
    } else if (c == '"') {
      String();
    } else if (c == '-' || IsDigit(c)) {
      Number();
    } else if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 4) == "null") {
      pos_ += 4;
    } else if (text_.substr(pos_, 5) == "false") {
      pos_ += 5;
    } else if (c == '\'') {
      Fail("text must be in double quotes (\"...\"), not in single quotes");
    } else if (AtEnd()) {
      Fail("the manifest ends where a value should follow: an object or array is not closed");
    } else if (c == '}' || c == ']' || c == ',') {
      Fail(std::string("expected a value before \"") + c + "\"");
    } else {
      const std::string word = WordHere();
      Fail("expected a value (text in double quotes, a number, true, false, null, an object {...} or an array "
           "[...]), not " + word +
           (word == "True" || word == "False" || word == "TRUE" || word == "FALSE" ? ": JSON writes true and false in small letters"
                                                                                       : ""));
    }
    pointer_ = outer;
  }

  void Object(const std::string& pointer, std::size_t depth) {
    ++pos_;  // {
    std::map<std::string, TextPosition> seen;
    SkipBlanks();
    if (Peek() == '}') {
      ++pos_;
      return;
    }
    while (true) {
      SkipBlanks();
      if (Peek() != '"') {
        if (Peek() == '}') Fail("a comma before }: JSON allows no comma after the last field");
        if (AtEnd()) Fail("the manifest ends inside an object: a } is missing");
        if (Peek() == '\'') Fail("a field name must be in double quotes, not in single quotes");
        Fail("expected a field name in double quotes, not " + WordHere());
      }
      const TextPosition nameAt = Here();
      const std::string name = String();
      const std::string child = pointer + "/" + name;
      const auto earlier = seen.find(name);
      if (earlier != seen.end()) {
        FailAt(nameAt, "the field " + Quoted(name) + " is given twice (first on line " + std::to_string(earlier->second.Line) +
                           ", column " + std::to_string(earlier->second.Column) + "); JSON keeps only one of them");
      }
      seen.emplace(name, nameAt);
      positions_.names_.emplace(child, nameAt);
      SkipBlanks();
      if (Peek() != ':') Fail("expected \":\" after the field name " + Quoted(name));
      ++pos_;
      SkipBlanks();
      Value(child, depth + 1);
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == '}') {
        ++pos_;
        return;
      }
      if (AtEnd()) Fail("the manifest ends inside an object: a } is missing");
      if (Peek() == '"') Fail("a comma is missing before this field");
      Fail("expected \",\" or \"}\" after the value of " + Quoted(name));
    }
  }

  void Array(const std::string& pointer, std::size_t depth) {
    ++pos_;  // [
    SkipBlanks();
    if (Peek() == ']') {
      ++pos_;
      return;
    }
    for (std::size_t index = 0;; ++index) {
      SkipBlanks();
      if (Peek() == ']') Fail("a comma before ]: JSON allows no comma after the last element");
      Value(pointer + "/" + std::to_string(index), depth + 1);
      SkipBlanks();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == ']') {
        ++pos_;
        return;
      }
      if (AtEnd()) Fail("the manifest ends inside an array: a ] is missing");
      if (Peek() == '{' || Peek() == '[' || Peek() == '"') Fail("a comma is missing before this element");
      Fail("expected \",\" or \"]\" after element " + std::to_string(index));
    }
  }

  // Returns the text (escapes left as written: only names are compared, and they have none).
  std::string String() {
    const TextPosition opening = Here();
    ++pos_;  // "
    const std::size_t start = pos_;
    while (true) {
      if (AtEnd()) FailAt(opening, "this text in double quotes is never closed");
      const char c = text_[pos_];
      if (c == '"') break;
      if (c == '\n' || c == '\r') FailAt(opening, "this text in double quotes is not closed before the end of its line");
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail(c == '\t' ? "a tab inside text must be written \\t" : "a control character inside text must be written as an escape (\\u00XX)");
      }
      if (c == '\\') {
        const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (next == 'u') {
          for (std::size_t i = 2; i < 6; ++i) {
            if (pos_ + i >= text_.size() || !IsHexDigit(text_[pos_ + i])) Fail("\\u must be followed by four hexadecimal digits");
          }
          pos_ += 6;
          continue;
        }
        if (next == '"' || next == '\\' || next == '/' || next == 'b' || next == 'f' || next == 'n' || next == 'r' ||
            next == 't') {
          pos_ += 2;
          continue;
        }
        Fail(std::string("\"\\") + (next >= 0x20 && next < 0x7F ? std::string(1, next) : std::string()) +
             "\" is no escape in JSON text: write each backslash of a path twice (\"D:\\\\build\\\\app.exe\")");
      }
      ++pos_;
    }
    const std::string text(text_.substr(start, pos_ - start));
    ++pos_;  // "
    return text;
  }

  void Number() {
    const std::size_t start = pos_;
    if (Peek() == '-') ++pos_;
    if (!IsDigit(Peek())) Fail("a minus sign must be followed by digits");
    if (Peek() == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == 'x' || text_[pos_ + 1] == 'X')) {
      Fail("JSON numbers are decimal: write the hexadecimal number " + WordHere() + " in decimal digits");
    }
    if (Peek() == '0' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])) {
      Fail("a JSON number does not begin with 0 (write 7, not 07)");
    }
    while (IsDigit(Peek())) ++pos_;
    if (Peek() == '.') {
      ++pos_;
      if (!IsDigit(Peek())) Fail("a decimal point must be followed by digits");
      while (IsDigit(Peek())) ++pos_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!IsDigit(Peek())) Fail("an exponent needs digits");
      while (IsDigit(Peek())) ++pos_;
    }
    if (IsWordCharacter(Peek())) {
      pos_ = start;
      Fail("not a number: " + WordHere());
    }
  }

  std::string_view text_;
  JsonPositions& positions_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t lineStart_ = 0;
  std::size_t columnOffset_ = 0;
  std::size_t column_ = 1;
  std::string pointer_;
};

JsonPositions JsonPositions::Scan(std::string_view text) {
  JsonPositions positions;
  JsonScanner(text, positions).Document();
  return positions;
}

TextPosition JsonPositions::Of(const std::string& pointer) const {
  std::string path = pointer;
  while (true) {
    const auto found = values_.find(path);
    if (found != values_.end()) return found->second;
    if (path.empty()) return {};
    path.erase(path.rfind('/'));
  }
}

TextPosition JsonPositions::NameOf(const std::string& pointer) const {
  const auto found = names_.find(pointer);
  return found != names_.end() ? found->second : Of(pointer);
}

}  // namespace pkgtool
