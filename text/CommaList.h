#pragma once
// Comma lists: setting values with several items, the component selection, the language texts
// of the uninstall log.
//
// Reading: items are separated by commas; blanks and control characters before an item are
// skipped, and an unquoted item also ends at one (so "a b" holds two items); an item in double
// quotes may hold commas and blanks, two double quotes inside standing for one; an empty item
// between two commas, or after a trailing comma, counts. A NUL byte ends the text.
//
// Writing: an item holding a blank, a control character, a comma or a double quote is quoted with
// inner quotes doubled; a list of one empty item is written as two double quotes.

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> ParseCommaList(std::string_view text);
std::string WriteCommaList(const std::vector<std::string>& items);
