#pragma once
// Registry root keys by the names the installer and the uninstall log spell them.

#include <windows.h>

#include <string_view>

namespace win32 {

// The root key of a registry root name ("HKEY_LOCAL_MACHINE", ...; ASCII case ignored);
// HKEY_CURRENT_USER for any other name.
HKEY RootKeyByName(std::string_view name);

}  // namespace win32
