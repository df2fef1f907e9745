#pragma once
// Localized texts: the chosen language's lines "code=text" from the language pack, looked up by
// their three-digit code.

#include <string>
#include <string_view>
#include <vector>

#include "text/IniFile.h"

// The texts of `language` from a language pack: section "Language" names the language's section,
// whose lines become "code=text" in file order. Returns false (and leaves `texts` untouched) when
// the pack does not list the language.
bool LoadLanguageTexts(const TIniFile& pack, std::string_view language, std::vector<std::string>& texts);

// The text of the first line whose code (the part before the first "=") equals `code` exactly;
// `found` tells whether there was one (its text may be empty).
std::string LookupText(const std::vector<std::string>& texts, std::string_view code, bool& found);

// `defaultText`, or the pack's text for `code` when there is one, with every "%s" (ASCII case
// ignored) replaced by the product name.
std::string LocalizedText(const std::vector<std::string>& texts, std::string_view code, std::string_view defaultText,
                          std::string_view productName);
