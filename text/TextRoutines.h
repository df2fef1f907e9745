#pragma once
// Splitting, joining and replacing for "\"-separated paths and other GBK text.
//
// "Ignoring case" means: ASCII letters A-Z and a-z are equal, every other byte must be equal.
// All routines step over whole GBK characters, so the second byte of a Chinese character is never
// taken for a backslash or a letter.

#include <string>
#include <string_view>
#include <vector>

using TStringList = std::vector<std::string>;

// The pieces of `text` between occurrences of `separator` (found ignoring case); empty pieces are
// dropped. "C:\a\\b\" split at "\" gives C:, a and b; the empty text gives none.
TStringList SplitText(std::string_view text, std::string_view separator);

// The items joined with "\"; the empty text for an empty list.
std::string JoinPathList(const TStringList& items);

// `base` without one trailing "\", then `sub` appended: directly when it begins with "\", else
// after a "\". An empty `sub` gives the base alone; an empty base gives "\" + sub (or sub when it
// already begins with "\").
std::string JoinPath(std::string_view base, std::string_view sub);

// The text after the first occurrence of `separator` (ignoring case); the whole text when absent.
std::string TextAfter(std::string_view text, std::string_view separator);

// Every occurrence of `pattern` (ignoring case) replaced, left to right; text brought in by a
// replacement is not searched again. An empty pattern changes nothing.
std::string ReplaceText(std::string_view text, std::string_view pattern, std::string_view replacement);

// Whether the text ends with a real backslash character (not the second byte of a Chinese one).
bool EndsWithBackslash(std::string_view text);

// The folder part of a path: everything up to and including its last separator (a real backslash,
// a "/" or the colon of a drive); empty when there is none.
std::string ExtractFilePath(std::string_view path);

// The name part of a path: everything after its last separator (a real backslash, a "/" or the
// colon of a drive).
std::string ExtractFileName(std::string_view path);
