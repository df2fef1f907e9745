#pragma once
// Who may change a file, read from Windows for the rule of TrustRule.h: the owner and access list
// of the file and of every folder above it, up to the drive or share.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/TrustRule.h"

namespace win32 {

// The folders from the drive's root ("C:\") or the share ("\\server\share\") down to `path`,
// then `path` itself: "C:\", "C:\a", "C:\a\f.log". Empty for a path that is neither. GBK.
std::vector<std::string> PathChain(const std::string& path);

// Applies the rule to `path` and the folders above it. `held`: the file, open with at least
// READ_CONTROL; its owner and access list are read through the handle, and the folders are those
// of the path Windows reached the file by (a link on the way is checked where it leads). Null:
// everything is read by `path`. Returns nothing when nobody untrusted can change the file;
// something that cannot be read is a problem (Unreadable). Never throws but std::bad_alloc.
std::optional<trust::TTrustProblem> WhoMayChange(const std::string& path, HANDLE held, trust::TUse use);

// The problem in words (GBK), with the accounts' names as Windows knows them.
std::string TrustProblemText(const trust::TTrustProblem& problem);

// The accounts trusted besides the well-known ones: this process's own account (an elevated
// program's account may own what it made; a program without administrator rights gains nothing
// by running what only its own account and the administrators may change).
std::vector<std::string> TrustedAccounts();

// Whether this process runs with administrator rights (a member of Administrators, not only
// for denying).
bool RunsAsAdministrator();

// Tests only: Wine reports every file of a prefix as its user's and computes the access list
// from the Unix mode, so Windows' own lists (a folder made under C:\ that lets "Authenticated
// Users" modify it) cannot be made there. A test program sets a reader that returns the security
// of a path, or nothing to have it read from Windows. Set in-process only; an empty function
// removes it.
using SecurityReader = std::function<std::optional<trust::TItemSecurity>(const std::string& path)>;
void SetSecurityReaderForTests(SecurityReader reader);

}  // namespace win32
