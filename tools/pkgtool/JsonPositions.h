#pragma once
// Where each value of a JSON text lies, by line and column, so that a message about a manifest
// field can point at it as a compiler does ("app.json:12:5: /Files/2/DestDir: ..."), and the
// syntax check that comes with finding them, in plain words.
//
// Pointers are written as the manifest's messages write them: "/Files/2/DestDir", "" for the
// whole document; a "/" or "~" inside a field name is kept as it is (field names of a manifest
// hold neither).

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pkgtool {

// 1-based; the column counts characters (UTF-8 sequences), a tab as one.
struct TextPosition {
  std::size_t Line = 1;
  std::size_t Column = 1;
};

// A text that is not JSON, or holds an object with a field name given twice. `Problem` is UTF-8
// for the user; `Pointer` names the value it happened in, as far as the scan got.
class JsonSyntaxError : public std::runtime_error {
 public:
  JsonSyntaxError(TextPosition at, std::string pointer, const std::string& problem)
      : std::runtime_error(problem), At(at), Pointer(std::move(pointer)) {}
  TextPosition At;
  std::string Pointer;
};

class JsonPositions {
 public:
  // Scans the whole of `text` (UTF-8 without byte-order mark). Throws JsonSyntaxError.
  static JsonPositions Scan(std::string_view text);

  // Where the value at `pointer` starts; for a pointer the text does not hold (a field left
  // out), where its nearest enclosing value starts.
  TextPosition Of(const std::string& pointer) const;
  // Where the name of the field at `pointer` starts (a field's own position, for "unknown
  // field"); the value's position for array elements and the document.
  TextPosition NameOf(const std::string& pointer) const;

 private:
  friend class JsonScanner;
  std::map<std::string, TextPosition> values_;
  std::map<std::string, TextPosition> names_;
};

// The position of byte `offset` of `text`.
TextPosition PositionAt(std::string_view text, std::size_t offset);

}  // namespace pkgtool
