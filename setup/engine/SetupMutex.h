#pragma once
// One setup per product at a time. Two setups of the same UninstallKey started at once would
// write the same files, the same uninstall entry and the same log over each other; the second
// ends at once with exit code 1618, as Windows Installer does, having changed nothing.
//
// The guard is a named mutex, "Global\SetupRuntime.Install.<UninstallKey>" (a backslash in the
// key becomes "_"), held for as long as the guard lives; it is only ever looked for, never waited
// on, so a setup that ends or crashes releases it with its handle. Where this process may not
// create names in the Global namespace (a user without SeCreateGlobalPrivilege in another
// session), the session's Local one serves. The name is known to everyone: whoever may create
// objects can keep setups of a product from starting, as with any installer's mutex.

#include <string>

#include "win32/Handles.h"

class TSetupMutex {
 public:
  // Takes the mutex of `uninstallKey` (GBK). False when another process holds it. An empty key
  // names no product: nothing is taken, and the result is true.
  bool Acquire(const std::string& uninstallKey);

 private:
  UniqueHandle handle_;
};

// The mutex's name without its namespace, for tests.
std::wstring SetupMutexName(const std::string& uninstallKey);
