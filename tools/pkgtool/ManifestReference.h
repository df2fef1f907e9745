#pragma once
// MANIFEST.md, the reference of everything a manifest may say, made from the vocabulary
// (ManifestVocabulary.h): the objects and fields, the values of the choice fields, the file flags,
// the folder prefixes, shortcut locations and registry roots, and every settings section and key
// the installer reads with the format of its value and an example.

#include <string>

namespace pkgtool {

// The whole document, Markdown in UTF-8.
std::string ManifestReference();

}  // namespace pkgtool
