#pragma once
// Filling the placeholders of a language pack's text with string arguments.

#include <string>
#include <string_view>
#include <vector>

// Fills `pattern` as a string format does, and never fails: "%s" and "%S" take the next
// argument; "%1:s" takes argument 1 (counting from 0) and continues after it; "-" (left align),
// a width and ".precision" (at most that many bytes, never half a Chinese character) work as
// usual; "%%" gives "%". A placeholder without an argument gives empty text. Any other
// conversion ("%d") or a lone "%" is copied as written.
std::string FormatPackText(std::string_view pattern, const std::vector<std::string>& arguments);
