// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "win32/TrustRule.h"

#include <algorithm>
#include <cstdio>

namespace trust {

const char* const kAdministrators = "S-1-5-32-544";
const char* const kLocalSystem = "S-1-5-18";
const char* const kTrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const char* const kUsers = "S-1-5-32-545";
const char* const kCreatorOwner = "S-1-3-0";
const char* const kCreatorGroup = "S-1-3-1";
const char* const kOwnerRights = "S-1-3-4";

namespace {

using namespace rights;

// Rights that change a file: its content, its existence, who may do what with it.
constexpr std::uint32_t kChangesFile =
    kWriteData | kAppendData | kDelete | kWriteDac | kWriteOwner | kGenericWrite | kGenericAll;
// Rights on a folder that let its entries be deleted or renamed, or anything at all.
constexpr std::uint32_t kReplacesInside = kDeleteChild | kWriteDac | kWriteOwner | kGenericAll;
// The right to rename or delete the folder itself (its parent must let it go as well; that is
// not looked at: a folder that may be moved away is changeable enough).
constexpr std::uint32_t kReplacesFolder = kDelete;
// Rights that put a new file or folder into a folder.
constexpr std::uint32_t kAddsInside = kWriteData | kAppendData | kGenericWrite;

bool SameSid(const std::string& a, const std::string& b) {
  // SID texts are "S-" and decimal numbers; Windows writes the "S" in capitals.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x == 's' ? 'S' : x) == (y == 's' ? 'S' : y);
         });
}

// Whether an entry for `sid` grants its rights to an account that is not trusted.
bool GrantsUntrusted(const TAce& ace, const std::string& owner, const std::vector<std::string>& adminAccounts) {
  if (ace.Sid.empty()) return true;
  // Inherited entries name the owner in their place; these two name nobody.
  if (SameSid(ace.Sid, kCreatorOwner) || SameSid(ace.Sid, kCreatorGroup)) return false;
  if (SameSid(ace.Sid, kOwnerRights)) return !IsTrustedAccount(owner, adminAccounts);
  return !IsTrustedAccount(ace.Sid, adminAccounts);
}

// The first problem of one item, looking at the rights in `counted`.
std::optional<TTrustProblem> Check(const TItemSecurity& item, bool isFile, std::uint32_t counted,
                                   const std::vector<std::string>& adminAccounts) {
  TTrustProblem problem;
  problem.Path = item.Path;
  problem.IsFile = isFile;
  if (!item.HasDacl) {
    problem.Kind = TTrustProblem::TKind::NoAccessList;
    return problem;
  }
  if (!IsTrustedAccount(item.Owner, adminAccounts)) {
    problem.Kind = TTrustProblem::TKind::Owner;
    problem.Account = item.Owner;
    return problem;
  }
  for (const TAce& ace : item.Aces) {
    if (!ace.Grants || !ace.AppliesHere || (ace.Mask & counted) == 0) continue;
    if (!GrantsUntrusted(ace, item.Owner, adminAccounts)) continue;
    problem.Kind = TTrustProblem::TKind::Rights;
    problem.Account = ace.Sid;
    problem.Rights = ace.Mask & counted;
    return problem;
  }
  return std::nullopt;
}

std::string Quoted(const std::string& text) { return "“" + text + "”"; }

// What the rights let the account do, in words.
std::string RightsText(const TTrustProblem& problem) {
  const std::uint32_t granted = problem.Rights;
  if ((granted & (kWriteDac | kWriteOwner | kGenericAll)) != 0) return "更改它的权限";
  if (problem.IsFile) return (granted & (kWriteData | kAppendData | kGenericWrite)) != 0 ? "修改它" : "删除或替换它";
  if ((granted & kDeleteChild) != 0) return "删除或替换其中的文件";
  if ((granted & kDelete) != 0) return "移走或重命名它";
  return "在其中添加文件";
}

}  // namespace

bool IsTrustedAccount(const std::string& sid, const std::vector<std::string>& adminAccounts) {
  if (sid.empty()) return false;
  for (const char* known : {kAdministrators, kLocalSystem, kTrustedInstaller}) {
    if (SameSid(sid, known)) return true;
  }
  return std::any_of(adminAccounts.begin(), adminAccounts.end(),
                     [&](const std::string& admin) { return SameSid(sid, admin); });
}

std::optional<TTrustProblem> FindUntrustedWriter(const std::vector<TItemSecurity>& chain, TUse use,
                                                 const std::vector<std::string>& adminAccounts) {
  if (chain.empty()) {
    TTrustProblem problem;
    problem.Kind = TTrustProblem::TKind::Unreadable;
    return problem;
  }
  const std::size_t file = chain.size() - 1;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::uint32_t counted = 0;
    if (i == file) {
      counted = kChangesFile;
    } else {
      counted = kReplacesInside;
      if (i > 0) counted |= kReplacesFolder;
      if (i + 1 == file && use == TUse::Run) counted |= kAddsInside;
    }
    if (auto problem = Check(chain[i], i == file, counted, adminAccounts)) return problem;
  }
  return std::nullopt;
}

std::string DescribeTrustProblem(const TTrustProblem& problem, const std::string& accountName,
                                 const std::string& errorText) {
  const std::string item = (problem.IsFile ? "文件" : "文件夹") + Quoted(problem.Path);
  switch (problem.Kind) {
    case TTrustProblem::TKind::NoAccessList:
      return item + "没有访问控制列表，任何用户都可以修改它";
    case TTrustProblem::TKind::Owner:
      return item + "的所有者" + Quoted(accountName.empty() ? std::string("（未知）") : accountName) + "不是管理员";
    case TTrustProblem::TKind::Rights:
      return item + "允许" + Quoted(accountName.empty() ? std::string("（无法识别的帐户）") : accountName) +
             RightsText(problem);
    case TTrustProblem::TKind::Unreadable:
      break;
  }
  if (problem.Path.empty()) return "没有可以检查的路径";
  return "无法读取" + Quoted(problem.Path) + "的权限" + (errorText.empty() ? std::string() : "：" + errorText);
}

std::vector<TAce> AdminOnlyAces(const std::string& extraAccount) {
  std::vector<TAce> aces = {
      {true, true, kFullControl, kLocalSystem},
      {true, true, kFullControl, kAdministrators},
      {true, true, kReadAndExecute, kUsers},
  };
  if (!extraAccount.empty()) aces.push_back({true, true, kFullControl, extraAccount});
  return aces;
}

std::string AdminOnlySddl(bool folder, const std::string& extraAccount) {
  // "P": protected, nothing inherited from the folder above.
  std::string sddl = "D:P";
  for (const TAce& ace : AdminOnlyAces(extraAccount)) {
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%lx", static_cast<unsigned long>(ace.Mask));
    sddl += std::string("(A;") + (folder ? "OICI" : "") + ";" + mask + ";;;" + ace.Sid + ")";
  }
  return sddl;
}

}  // namespace trust
