#include "text/IniFile.h"

#include "text/GbkText.h"

namespace {

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string_view CutToCharacters(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + gbk::CharLength(text, end);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

TIniFile::TIniFile(std::string_view content) {
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = Trim(content.substr(pos, end - pos));
    pos = end + 1;
    if (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n') ++pos;

    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The second byte of a Chinese character may be 0x5D, the byte of "]" (郵, 註, 閉).
      std::size_t close = gbk::Find(line, "]", 1);
      std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      FSections.push_back(Section{std::string(name), {}});
      current = &FSections.back();
      continue;
    }
    std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    std::string_view value = CutToCharacters(StripQuotes(Trim(line.substr(equals + 1))), kMaxValueBytes);
    current->Entries.push_back(Entry{std::string(key), std::string(value)});
  }
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
  for (const Section& section : FSections) {
    if (gbk::EqualsIgnoreAsciiCase(section.Name, name)) return &section;
  }
  return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  if (const Section* found = FindSection(section)) {
    for (const Entry& entry : found->Entries) {
      if (gbk::EqualsIgnoreAsciiCase(entry.Key, key)) return entry.Value;
    }
  }
  return std::string(defaultValue);
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section)) {
    for (const Entry& entry : found->Entries) keys.push_back(entry.Key);
  }
  return keys;
}
