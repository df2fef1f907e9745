#pragma once
// The decompressor module's exports.
//
// A method-2 chunk payload holds one piece of file data in one of the forms of
// format/ModulePayload.h: stored, raw LZMA2 starting fresh, raw LZMA2 starting from the module's
// primer, raw LZMA2 continuing the piece the module decoded just before, or one .xz stream
// (LZMA2; any integrity check liblzma knows; bytes after the stream's end are ignored), as
// packages written earlier hold. The module decodes it through the codec library (liblzma) whose
// full path each call names; the library is loaded on first use and kept while the same path is
// given.
//
// A primed piece decodes against the primer in this module's "PRIMER" resource, which pkgtool
// fills in the module's copy inside the package; it is refused when the primer it names is not
// the one the module carries.
//
// A continued piece is accepted only right after the piece it names was decoded, by the same
// module and codec library; any failure in between ends the chain. So a caller hands the pieces
// of one file in order; it may leave a file out altogether, since a file's first piece is fresh.
//
//   unMxZipBuff(payload, payloadLength, &decoded, &decodedLength, codecPath)
//     On success *decoded is a buffer of *decodedLength bytes from this module's allocator
//     (non-null even for an empty piece) and the result is TRUE. When the payload does not decode
//     (damaged, truncated, more than format::module_payload::kMaxPiece bytes, a primed piece of
//     another primer, a continued piece without its predecessor just before it), or the codec
//     library cannot be loaded from a full path, *decoded is null, *decodedLength 0, and the result FALSE. Callers
//     may ignore the result and test the buffer. Calls are serialised; any thread may call.
//
//   FreeMxZipBuff(decoded)
//     Releases a buffer that unMxZipBuff returned; null is ignored. The module keeps one released
//     buffer, and its decoder state, for the next call, and frees them when it is unloaded.
//
// Unload the module only when no call is running; it unloads the codec library with itself.

#include <windows.h>

namespace unmxzip {

using UnMxZipBuffFunction = BOOL(WINAPI*)(const void* payload, DWORD payloadLength, void** decoded,
                                          DWORD* decodedLength, const char* codecPath);
using FreeMxZipBuffFunction = void(WINAPI*)(void* decoded);

}  // namespace unmxzip
