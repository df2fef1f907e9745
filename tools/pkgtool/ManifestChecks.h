#pragma once
// The checks of meaning, made on a manifest whose shape is sound and before any byte is
// compressed: whether the installer can install the package as written. An error where it
// cannot (a destination relative to the installer's working folder, a registry path whose root
// the installer does not know, a shortcut location it passes over, a setting that names no file
// of the package, a misspelt settings key, a text file the installer would show garbled, flags
// that contradict each other); a warning where the result may still be meant (a link to a file
// outside the package, a folder the uninstaller leaves, an unknown key with no known one near).
//
// Each finding names the JSON pointer of the field it is about. The words the installer reads
// come from the vocabulary (ManifestVocabulary.h) and the installer's own rules in text/.

#include <string>
#include <vector>

#include "Manifest.h"

namespace pkgtool {

// Appends the findings about `manifest` to `notes`. Reads the support files whose encoding
// matters (agreement, readme, language pack) and the first bytes of the page pictures. Never
// throws for what it finds; an unreadable source is a finding too.
void CheckManifest(const BuildManifest& manifest, std::vector<ManifestNote>& notes);

// Whether a text (UTF-8) is a value `pkgtool new` left for the author: it starts with "TODO:".
bool IsPlaceholder(const std::string& utf8);
// What to do about it, for the message.
std::string PlaceholderProblem(const std::string& utf8);

}  // namespace pkgtool
