#pragma once
// The primer this module carries (format/ModulePayload.h): the sample text that primed pieces
// were compressed against, in the module's own "PRIMER" resource. The bytes stay in the mapped
// image; nothing is copied or allocated for them.

#include <windows.h>

#include "CodecLibrary.h"

namespace unmxzip {

// Size 0: the module carries none (or an empty one).
using format::module_payload::Primer;

// The primer of `module`, read on the first call (its CRC-32 through `codec`) and kept. Not
// thread-safe: the module serialises its calls.
const Primer& PrimerOf(HMODULE module, const CodecFunctions& codec);

}  // namespace unmxzip
