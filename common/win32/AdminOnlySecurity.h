#pragma once
// The security setup gives what it makes for the uninstaller (the uninstaller program and its
// log) and the install folder when it creates it: full control for SYSTEM and Administrators,
// reading and starting for Users, as Program Files has it, and nothing taken over from the
// folder above (a folder made under C:\ would otherwise let "Authenticated Users" modify it).
// A setup without administrator rights gives its own account full control as well, so that it
// can still write into the folder it made.

#include <windows.h>

#include "win32/Handles.h"

namespace win32 {

class TAdminOnlySecurity {
 public:
  // `folder`: for a folder, whose entries pass to everything made inside it.
  explicit TAdminOnlySecurity(bool folder);
  TAdminOnlySecurity(const TAdminOnlySecurity&) = delete;
  TAdminOnlySecurity& operator=(const TAdminOnlySecurity&) = delete;

  // For CreateFileW and CreateDirectoryW; null when Windows could not build the descriptor, and
  // the item then gets the rights of its folder (which the trust rule looks at later).
  SECURITY_ATTRIBUTES* Attributes() { return descriptor_.Get() != nullptr ? &attributes_ : nullptr; }

 private:
  LocalMemory<PSECURITY_DESCRIPTOR> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace win32
