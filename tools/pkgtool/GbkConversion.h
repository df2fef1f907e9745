#pragma once
// GBK <-> UTF-8 for the manifest and the dump (the conversion itself is PlatformText's).
//
// Bytes that are not valid GBK are never dropped: the dump writes each as the escape \x{HH},
// and the manifest reader turns \x{HH} back into that byte, so a dump builds again unchanged.
// A backslash that would start such an escape in real text is itself written \x{5C}.

#include <stdexcept>
#include <string>

namespace pkgtool {

// Thrown for UTF-8 text with a character that has no GBK form, or for text that is not UTF-8.
class TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Utf8ToGbk(const std::string& utf8);
std::string GbkToUtf8(const std::string& gbk);

// The name part of a GBK path: what follows its last backslash or slash. Steps over whole
// characters, since the second byte of a Chinese character may be 0x5C.
std::string GbkFileNamePart(const std::string& gbkPath);

}  // namespace pkgtool
