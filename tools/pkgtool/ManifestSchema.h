#pragma once
// The manifest's JSON Schema (draft-07), made from the vocabulary (ManifestVocabulary.h): what
// editors complete and check while the author types, and what the kit ships as
// manifest.schema.json. It refuses what pkgtool's reader refuses for its shape, plus the plainest
// errors of meaning it can say (a destination without a folder prefix, a registry path without a
// root key, a shortcut location that is no location word); what pkgtool only warns about it
// accepts.

#include <nlohmann/json.hpp>

namespace pkgtool {

nlohmann::ordered_json ManifestSchema();

}  // namespace pkgtool
