#pragma once
// A reader of INI files in GBK that follows the Windows rules, without passing GBK through the
// system's code page.
//
// - "[name]" starts a section; section and key names match ignoring ASCII case; the first section
//   of a name is the one read.
// - "key=value": the key is what precedes the first "=", the value what follows it, both with
//   surrounding blanks and tabs removed; a value enclosed in a matching pair of double or single
//   quotes loses them. Values are cut to 2047 bytes (on a character boundary).
// - Lines starting with ";" are comments; lines without "=" are ignored; a duplicate key lists
//   twice among the key names but reads the first value.
// - Lines end with CR LF, LF or CR.

#include <string>
#include <string_view>
#include <vector>

class TIniFile {
 public:
  static constexpr std::size_t kMaxValueBytes = 2047;

  TIniFile() = default;
  explicit TIniFile(std::string_view content);

  // The value of `key` in `section`, or `defaultValue` when the section or key is absent.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

  // The key names of `section` in file order; empty when the section is absent.
  std::vector<std::string> ReadSection(std::string_view section) const;

 private:
  struct Entry {
    std::string Key;
    std::string Value;
  };
  struct Section {
    std::string Name;
    std::vector<Entry> Entries;
  };
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> FSections;
};
