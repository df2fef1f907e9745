#pragma once
// Include and exclude patterns of a manifest's folder entries.
//
// A pattern is matched against a path relative to the entry's folder, written with "/" between
// its parts. A pattern without "/" is matched against the last part alone (the name), so "*.pdb"
// matches such files at any depth; a pattern with "/" is matched against the whole relative path.
//   *    any run of characters within one part
//   **   any run of characters, "/" included
//   ?    one character (not "/")
// ASCII letters match without regard to case, as file names do on Windows; other characters
// (UTF-8) must be equal.

#include <string>
#include <vector>

namespace pkgtool {

bool MatchesPattern(const std::string& pattern, const std::string& relativePath);

// True when any of `patterns` matches.
bool MatchesAny(const std::vector<std::string>& patterns, const std::string& relativePath);

}  // namespace pkgtool
