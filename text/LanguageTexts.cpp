#include "text/LanguageTexts.h"

#include "text/TextRoutines.h"

bool LoadLanguageTexts(const TIniFile& pack, std::string_view language, std::vector<std::string>& texts) {
  std::string section = pack.ReadString("Language", language, "");
  if (section.empty()) return false;
  texts.clear();
  for (const std::string& code : pack.ReadSection(section)) {
    texts.push_back(code + "=" + pack.ReadString(section, code, ""));
  }
  return true;
}

std::string LookupText(const std::vector<std::string>& texts, std::string_view code, bool& found) {
  for (const std::string& line : texts) {
    std::size_t equals = line.find('=');
    if (equals != std::string::npos && std::string_view(line).substr(0, equals) == code) {
      found = true;
      return line.substr(equals + 1);
    }
  }
  found = false;
  return {};
}

std::string LocalizedText(const std::vector<std::string>& texts, std::string_view code, std::string_view defaultText,
                          std::string_view productName) {
  bool found = false;
  std::string text = LookupText(texts, code, found);
  if (!found) text = std::string(defaultText);
  return ReplaceText(text, "%s", productName);
}
