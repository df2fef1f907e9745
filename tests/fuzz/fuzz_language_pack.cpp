// Language packs come with packages from anywhere: the INI reader, the text lookup and the filling
// of a text's placeholders (as the ready page fills its folder texts) must take any bytes without
// crashing or reading outside them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/IniFile.h"
#include "text/LanguageTexts.h"
#include "settings/PackText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  TIniFile pack(content);
  std::vector<std::string> texts;
  for (const char* language : {"\xD6\xD0\xCE\xC4\xBC\xF2\xCC\xE5", "English", ""}) {
    if (LoadLanguageTexts(pack, language, texts)) {
      LocalizedText(texts, "001", "default %s", "product");
      bool found = false;
      LookupText(texts, "067", found);
      for (const std::string& line : texts) FormatPackText(line, {"product", "C:\\Program Files\\App"});
    }
  }
  for (const std::string& key : pack.ReadSection("Language")) pack.ReadString("Language", key, "");
  return 0;
}
