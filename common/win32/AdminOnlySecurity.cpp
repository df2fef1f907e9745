/*
 * Builds a security descriptor from an access list written as SDDL text and wraps it in the
 * attributes that file and folder creation take.
 */
#include "win32/AdminOnlySecurity.h"

#include <sddl.h>

#include "win32/GbkWide.h"
#include "win32/TrustRule.h"
#include "win32/WriteTrust.h"

namespace win32 {

TAdminOnlySecurity::TAdminOnlySecurity(bool folder) {
  std::string extra;
  if (!RunsAsAdministrator()) {
    const std::vector<std::string> own = TrustedAccounts();
    if (!own.empty()) extra = own.front();
  }
  const std::wstring sddl = wintext::ToWide(trust::AdminOnlySddl(folder, extra));
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, descriptor_.Receive(),
                                                            nullptr)) {
    // Leaving here keeps descriptor_ null, so Attributes() answers null instead of handing out the
    // zeroed structure.
    return;
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = descriptor_.Get();
  attributes_.bInheritHandle = FALSE;
}

}  // namespace win32
