// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "win32/WriteTrust.h"

#include <aclapi.h>
#include <sddl.h>

#include "win32/ErrorText.h"
#include "win32/FinalPath.h"
#include "win32/GbkWide.h"
#include "win32/Handles.h"

namespace win32 {
namespace {

SecurityReader& Reader() {
  static SecurityReader reader;
  return reader;
}

std::string SidText(PSID sid) {
  if (sid == nullptr || !IsValidSid(sid)) return std::string();
  LocalMemory<LPWSTR> text;
  if (!ConvertSidToStringSidW(sid, text.Receive())) return std::string();
  return wintext::ToGbk(text.Get());
}

// The access entries the rule counts. Entries that grant to a trustee read here from an unknown
// layout (compound and object entries) keep their rights and lose their trustee, so they count
// as untrusted.
std::vector<trust::TAce> Entries(PACL dacl) {
  std::vector<trust::TAce> aces;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) {
      aces.push_back({true, true, 0xFFFFFFFFu, std::string()});
      continue;
    }
    const auto* header = static_cast<const ACE_HEADER*>(raw);
    trust::TAce ace;
    ace.AppliesHere = (header->AceFlags & INHERIT_ONLY_ACE) == 0;
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        ace.Mask = allowed->Mask;
        ace.Sid = SidText(const_cast<DWORD*>(&allowed->SidStart));
        break;
      }
      case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
        // Every one of these keeps its mask right after the header.
        ace.Mask = static_cast<const ACCESS_ALLOWED_ACE*>(raw)->Mask;
        break;
      default:
        continue;  // denying, auditing, labels: they take nothing away from the rule's answer
    }
    aces.push_back(std::move(ace));
  }
  return aces;
}

// The owner and access list of one item, through `handle` when given, else by `path`.
std::optional<trust::TItemSecurity> ReadSecurity(const std::string& path, HANDLE handle, DWORD& error) {
  if (Reader()) {
    if (auto tested = Reader()(path)) return tested;
  }
  PSID owner = nullptr;
  PACL dacl = nullptr;
  LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  error = handle != nullptr
              ? GetSecurityInfo(handle, SE_FILE_OBJECT, wanted, &owner, nullptr, &dacl, nullptr, descriptor.Receive())
              : GetNamedSecurityInfoW(wintext::ToWide(path).c_str(), SE_FILE_OBJECT, wanted, &owner, nullptr, &dacl,
                                      nullptr, descriptor.Receive());
  if (error != ERROR_SUCCESS) return std::nullopt;
  trust::TItemSecurity item;
  item.Path = path;
  item.Owner = SidText(owner);
  item.HasDacl = dacl != nullptr;
  if (dacl != nullptr) item.Aces = Entries(dacl);
  return item;
}

// The path Windows reached the open file by, in the DOS form; empty when it cannot say.
std::string ReachedPath(HANDLE file) {
  // Windows XP cannot say; there the path given stands.
  const std::wstring reached = FinalPathOf(file);
  if (reached.empty()) return std::string();
  std::string gbk;
  // A name GBK cannot hold would name another file; the path given is checked instead.
  return wintext::ToGbkExact(reached, gbk) ? gbk : std::string();
}

std::string AccountName(const std::string& sidText) {
  if (sidText.empty()) return std::string();
  LocalMemory<PSID> sid;
  if (!ConvertStringSidToSidW(wintext::ToWide(sidText).c_str(), sid.Receive())) return sidText;
  wchar_t name[256] = {};
  wchar_t domain[256] = {};
  DWORD nameLength = 256;
  DWORD domainLength = 256;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, sid.Get(), name, &nameLength, domain, &domainLength, &use)) return sidText;
  const std::wstring full = domainLength > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name);
  return wintext::ToGbk(full);
}

}  // namespace

void SetSecurityReaderForTests(SecurityReader reader) { Reader() = std::move(reader); }

std::vector<std::string> PathChain(const std::string& path) {
  // Split in UTF-16, where a backslash is never part of another character.
  const std::wstring wide = wintext::ToWide(path);
  std::size_t rootEnd = 0;  // position after the root's backslash
  if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') {
    rootEnd = 3;
  } else if (wide.rfind(L"\\\\", 0) == 0) {
    const std::size_t server = wide.find(L'\\', 2);
    const std::size_t share = server == std::wstring::npos ? server : wide.find(L'\\', server + 1);
    if (server == std::wstring::npos || server == 2 || share == server + 1) return {};
    rootEnd = share == std::wstring::npos ? wide.size() : share + 1;
  } else {
    return {};
  }
  std::vector<std::string> chain;
  std::wstring root = wide.substr(0, rootEnd);
  if (root.back() != L'\\') root += L'\\';
  chain.push_back(wintext::ToGbk(root));
  std::size_t start = rootEnd;
  while (start < wide.size()) {
    std::size_t end = wide.find(L'\\', start);
    if (end == std::wstring::npos) end = wide.size();
    if (end > start) chain.push_back(wintext::ToGbk(wide.substr(0, end)));
    start = end + 1;
  }
  return chain;
}

bool RunsAsAdministrator() {
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) return false;
  BOOL member = FALSE;
  return CheckTokenMembership(nullptr, administrators, &member) && member;
}

std::vector<std::string> TrustedAccounts() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  UniqueHandle token(raw);
  BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD length = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &length)) return {};
  const std::string user = SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
  if (user.empty()) return {};
  return {user};
}

std::optional<trust::TTrustProblem> WhoMayChange(const std::string& path, HANDLE held, trust::TUse use) {
  std::string reached = held != nullptr ? ReachedPath(held) : std::string();
  if (reached.empty()) reached = path;
  const std::vector<std::string> paths = PathChain(reached);
  std::vector<trust::TItemSecurity> chain;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const bool isFile = i + 1 == paths.size();
    DWORD error = ERROR_SUCCESS;
    std::optional<trust::TItemSecurity> item = ReadSecurity(paths[i], isFile ? held : nullptr, error);
    if (!item) {
      trust::TTrustProblem problem;
      problem.Kind = trust::TTrustProblem::TKind::Unreadable;
      problem.Path = paths[i];
      problem.IsFile = isFile;
      problem.Error = error;
      return problem;
    }
    item->Path = paths[i];
    chain.push_back(std::move(*item));
  }
  return trust::FindUntrustedWriter(chain, use, TrustedAccounts());
}

std::string TrustProblemText(const trust::TTrustProblem& problem) {
  return trust::DescribeTrustProblem(problem, AccountName(problem.Account),
                                     problem.Kind == trust::TTrustProblem::TKind::Unreadable ? SystemErrorText(problem.Error)
                                                                                             : std::string());
}

}  // namespace win32
