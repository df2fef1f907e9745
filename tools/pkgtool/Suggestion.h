#pragma once
// "Did you mean ...?": the known name nearest to a misspelt one.

#include <string>
#include <vector>

namespace pkgtool {

// The name of `known` closest to `word` (UTF-8) by edit distance over characters, ASCII letters
// compared in any case: one within 1/`share` of the longer name's characters (at least one), or
// "" when none is that close. A tie goes to the earlier name.
std::string ClosestName(const std::string& word, const std::vector<std::string>& known, std::size_t share = 3);

// " (did you mean X?)" for ClosestName's answer; "" when there is none.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& known);

}  // namespace pkgtool
