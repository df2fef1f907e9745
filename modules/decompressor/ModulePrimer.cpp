#include "ModulePrimer.h"

#include "../../format/ModulePayload.h"

namespace unmxzip {

namespace {

Primer g_primer;
bool g_primerRead = false;

}  // namespace

const Primer& PrimerOf(HMODULE module, const CodecFunctions& codec) {
  Primer& primer = g_primer;
  if (g_primerRead) return primer;
  g_primerRead = true;
  namespace layout = format::module_payload;
  HRSRC found = FindResourceA(module, layout::kPrimerResourceName, MAKEINTRESOURCEA(layout::kPrimerResourceType));
  if (found == nullptr) return primer;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = size == 0 ? nullptr : LoadResource(module, found);
  const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
  if (data == nullptr) return primer;
  primer.Data = static_cast<const std::uint8_t*>(data);
  primer.Size = size;
  primer.Crc = codec.Crc32(primer.Data, size, 0);
  return primer;
}

}  // namespace unmxzip
