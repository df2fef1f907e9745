// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "win32/TrustRule.h"

#include <gtest/gtest.h>

namespace {

using namespace trust;
using namespace trust::rights;
using TKind = TTrustProblem::TKind;

const char* const kAuthenticatedUsers = "S-1-5-11";
const char* const kEveryone = "S-1-1-0";
const char* const kSomeUser = "S-1-5-21-1-2-3-1001";
// Neither this account nor kSomeUser is trusted by itself, although the ending 500 is that of the
// built-in administrator. It passes where a test names it in the list of trusted accounts.
const char* const kAdminUser = "S-1-5-21-1-2-3-500";
// Modify: read, write, execute, delete, as the inherited entry of a folder made under C:\ gives.
constexpr std::uint32_t kModify = 0x1301BF;

// The first flag says that the entry allows rather than denies, the second that it applies to the
// item itself. InheritOnly clears the second: such an entry describes what new items inside
// receive and grants nothing here.
TAce Allow(const char* sid, std::uint32_t mask) { return {true, true, mask, sid}; }
TAce InheritOnly(const char* sid, std::uint32_t mask) { return {true, false, mask, sid}; }

// The drive's root as Windows sets it up: users may make folders in it (this folder only), and
// what they make inside lets them modify it (inherit-only).
TItemSecurity DriveRoot() {
  // The fields are path, owner, whether there is an access list, and its entries. On a folder the
  // append right means making subfolders. FindUntrustedWriter has to let it pass, or no path on a
  // drive set up like this would be accepted.
  return {"C:\\", kTrustedInstaller, true,
          {Allow(kAdministrators, kFullControl), Allow(kLocalSystem, kFullControl), Allow(kUsers, kReadAndExecute),
           Allow(kAuthenticatedUsers, kAppendData), InheritOnly(kAuthenticatedUsers, kModify)}};
}
TItemSecurity ProgramFiles() {
  return {"C:\\Program Files", kTrustedInstaller, true,
          {Allow(kTrustedInstaller, kFullControl), Allow(kLocalSystem, kModify), Allow(kAdministrators, kModify),
           Allow(kUsers, kReadAndExecute), InheritOnly(kCreatorOwner, kGenericAll)}};
}
// What setup creates: its own access list, nothing inherited.
TItemSecurity MadeBySetup(const std::string& path) { return {path, kAdministrators, true, AdminOnlyAces("")}; }
// A folder an administrator made under C:\: it inherits the root's entries for what it holds.
TItemSecurity MadeUnderTheRoot(const std::string& path, const char* owner = kAdministrators) {
  // Unlike in DriveRoot(), the modify entry applies to the folder itself. 0x1301BF contains delete
  // (0x10000), which is enough to rename the folder and put another in its place, but neither
  // delete-child (0x40) nor the right to change the access list (0x40000).
  return {path, owner, true,
          {Allow(kAdministrators, kFullControl), Allow(kLocalSystem, kFullControl), Allow(kUsers, kReadAndExecute),
           Allow(kAuthenticatedUsers, kModify)}};
}
// Serves for folders too, wherever a case needs a particular access list. The list is taken by
// value so that it can be moved into the result.
TItemSecurity File(const std::string& path, std::vector<TAce> aces, const char* owner = kAdministrators) {
  return {path, owner, true, std::move(aces)};
}
TItemSecurity InheritedFile(const std::string& path) {
  // Users may just read and the owner is trusted, so when a chain ends in this file a problem has
  // to come from a folder above it.
  return File(path, {Allow(kLocalSystem, kFullControl), Allow(kAdministrators, kFullControl),
                     Allow(kUsers, kReadAndExecute)});
}

// kind, path and account must match exactly. rights is a lower bound, because an entry may grant
// more than the case is about; 0 demands nothing, as for an owner.
struct Expected {
  TKind kind;
  std::string path;
  std::string account;
  std::uint32_t rights;  // must all be among those reported
};

// chain runs from the drive's root down to the file, which comes last; use tells whether that file
// is to be read or started. Without a problem the chain has to be accepted.
struct Case {
  const char* name;
  std::vector<TItemSecurity> chain;
  TUse use;
  std::optional<Expected> problem;
};

// Which rights count depends on the place in the chain. On the file it is writing and deleting; on
// a folder above, deleting or renaming it, deleting what it holds and changing its access list.
// Adding files counts just in the folder that holds the file and just for TUse::Run, since a
// program may load a library from there. A drive's root cannot be renamed away, so delete on the
// root itself is ignored while delete-child counts.
TEST(TrustRule, WhoMayChangeAFileOrWhatLeadsToIt) {
  const std::string app = "C:\\Program Files\\App";
  const std::string rt = "C:\\RT";
  // Take the folder an administrator made: the root passes, as its modify entry is inherit-only.
  // RT has that entry for itself, and 0x1301BF & 0x10000 is not zero, so the result is Rights for
  // C:\RT and S-1-5-11, although the file below is locked down. With a user as owner the same list
  // gives Owner instead: the owner is reported ahead of the rights, as an owner can rewrite the
  // access list.
  const std::vector<Case> cases = {
      {"Program Files, as setup makes the folder", {DriveRoot(), ProgramFiles(), MadeBySetup(app), InheritedFile(app + "\\a.exe")},
       TUse::Run, std::nullopt},
      {"a folder setup made under C:\\", {DriveRoot(), MadeBySetup(rt), MadeBySetup(rt + "\\u.log")}, TUse::Read,
       std::nullopt},
      {"a folder an administrator made under C:\\: it may be moved away",
       {DriveRoot(), MadeUnderTheRoot(rt), MadeBySetup(rt + "\\u.log")}, TUse::Read,
       Expected{TKind::Rights, rt, kAuthenticatedUsers, kDelete}},
      {"a folder a user made: its owner", {DriveRoot(), MadeUnderTheRoot(rt, kSomeUser), InheritedFile(rt + "\\s.exe")},
       TUse::Run, Expected{TKind::Owner, rt, kSomeUser, 0}},
      {"a file a user put into a protected folder", {DriveRoot(), MadeBySetup(rt), File(rt + "\\s.exe", AdminOnlyAces(""), kSomeUser)},
       TUse::Run, Expected{TKind::Owner, rt + "\\s.exe", kSomeUser, 0}},
      {"a file everyone may write", {DriveRoot(), MadeBySetup(rt), File(rt + "\\u.log", {Allow(kEveryone, kModify)})},
       TUse::Read, Expected{TKind::Rights, rt + "\\u.log", kEveryone, kWriteData | kDelete}},
      {"a file without an access list", {DriveRoot(), MadeBySetup(rt), {rt + "\\u.log", kAdministrators, false, {}}},
       TUse::Read, Expected{TKind::NoAccessList, rt + "\\u.log", "", 0}},
      {"a folder that lets users delete what it holds",
       {DriveRoot(), File(rt, {Allow(kAdministrators, kFullControl), Allow(kUsers, kDeleteChild)}), InheritedFile(rt + "\\u.log")},
       TUse::Read, Expected{TKind::Rights, rt, kUsers, kDeleteChild}},
      {"a folder above that lets users change its access list",
       {DriveRoot(), File("C:\\V", {Allow(kUsers, kWriteDac)}), MadeBySetup("C:\\V\\App"), InheritedFile("C:\\V\\App\\u.log")},
       TUse::Read, Expected{TKind::Rights, "C:\\V", kUsers, kWriteDac}},
      {"users may add files beside a log: nothing is replaced",
       {DriveRoot(), File(rt, {Allow(kAdministrators, kFullControl), Allow(kUsers, kWriteData | kAppendData)}), InheritedFile(rt + "\\u.log")},
       TUse::Read, std::nullopt},
      {"users may add files beside a program: a library may be planted",
       {DriveRoot(), File(rt, {Allow(kAdministrators, kFullControl), Allow(kUsers, kWriteData | kAppendData)}), InheritedFile(rt + "\\a.exe")},
       TUse::Run, Expected{TKind::Rights, rt, kUsers, kWriteData}},
      {"adding files further up is no matter, even for a program",
       {DriveRoot(), File(rt, {Allow(kAdministrators, kFullControl), Allow(kUsers, kWriteData)}), MadeBySetup(rt + "\\bin"), InheritedFile(rt + "\\bin\\a.exe")},
       TUse::Run, std::nullopt},
      {"a right to delete the drive's root itself means nothing",
       {File("C:\\", {Allow(kUsers, kDelete)}, kLocalSystem), MadeBySetup(rt), InheritedFile(rt + "\\u.log")}, TUse::Read,
       std::nullopt},
      {"but the root's right to delete what it holds counts",
       {File("C:\\", {Allow(kUsers, kDeleteChild)}, kLocalSystem), MadeBySetup(rt), InheritedFile(rt + "\\u.log")},
       TUse::Read, Expected{TKind::Rights, "C:\\", kUsers, kDeleteChild}},
      {"entries that deny, that are inherit-only or name the creator do not grant",
       {DriveRoot(), MadeBySetup(rt),
        File(rt + "\\u.log", {Allow(kAdministrators, kFullControl), {false, true, kFullControl, kEveryone},
                              InheritOnly(kEveryone, kFullControl), Allow(kCreatorOwner, kFullControl),
                              Allow(kCreatorGroup, kFullControl)})},
       TUse::Read, std::nullopt},
      {"generic write and generic all count",
       {DriveRoot(), MadeBySetup(rt), File(rt + "\\u.log", {Allow(kEveryone, kGenericWrite)})}, TUse::Read,
       Expected{TKind::Rights, rt + "\\u.log", kEveryone, kGenericWrite}},
      {"an entry whose trustee cannot be read is untrusted",
       {DriveRoot(), MadeBySetup(rt), File(rt + "\\u.log", {{true, true, kWriteData, ""}})}, TUse::Read,
       Expected{TKind::Rights, rt + "\\u.log", "", kWriteData}},
      {"reading and starting for everyone is fine",
       {DriveRoot(), MadeBySetup(rt), File(rt + "\\a.exe", {Allow(kEveryone, kReadAndExecute), Allow(kUsers, 0x100)})},
       TUse::Run, std::nullopt},
      {"owner rights follow the owner", {DriveRoot(), MadeBySetup(rt), File(rt + "\\a.exe", {Allow(kOwnerRights, kModify)})},
       TUse::Run, std::nullopt},
      {"an administrator's own account as owner and in an entry",
       {DriveRoot(), MadeBySetup(rt), File(rt + "\\a.exe", {Allow(kAdminUser, kFullControl)}, kAdminUser)}, TUse::Run,
       std::nullopt},
      {"an unknown owner", {DriveRoot(), MadeBySetup(rt), File(rt + "\\a.exe", AdminOnlyAces(""), "")}, TUse::Run,
       Expected{TKind::Owner, rt + "\\a.exe", "", 0}},
      {"no chain at all", {}, TUse::Read, Expected{TKind::Unreadable, "", "", 0}},
  };
  for (const Case& c : cases) {
    // kAdminUser is named as trusted for the whole table; the case with that account as owner and
    // in an entry depends on it.
    const std::optional<TTrustProblem> found = FindUntrustedWriter(c.chain, c.use, {kAdminUser});
    // Stops at the first wrong verdict, because the lines below read both optionals.
    ASSERT_EQ(found.has_value(), c.problem.has_value()) << c.name;
    if (!found) continue;
    EXPECT_EQ(found->Kind, c.problem->kind) << c.name;
    EXPECT_EQ(found->Path, c.problem->path) << c.name;
    EXPECT_EQ(found->Account, c.problem->account) << c.name;
    // Tests for a subset: with kWriteData | kDelete expected, 0x10002, a reported 0x1301BF passes
    // because it contains both bits.
    EXPECT_EQ(found->Rights & c.problem->rights, c.problem->rights) << c.name;
    // The file is the last item of the chain. For an empty chain the left side is already false,
    // so back(), undefined on an empty vector, is not called.
    EXPECT_EQ(found->IsFile, !c.chain.empty() && found->Path == c.chain.back().Path) << c.name;
  }
}

// "s-1-5-18" is the SID of LocalSystem in lower case, so the comparison must ignore case. The
// empty string is an account that could not be read, and it is not trusted whatever the list
// names.
TEST(TrustRule, TrustedAccountsAreTheWellKnownOnesAndThoseNamed) {
  for (const char* sid : {kAdministrators, kLocalSystem, kTrustedInstaller, "s-1-5-18"}) {
    EXPECT_TRUE(IsTrustedAccount(sid, {})) << sid;
  }
  for (const char* sid : {kUsers, kAuthenticatedUsers, kEveryone, kSomeUser, ""}) {
    EXPECT_FALSE(IsTrustedAccount(sid, {kAdminUser})) << sid;
  }
  EXPECT_TRUE(IsTrustedAccount(kAdminUser, {kAdminUser}));
  EXPECT_FALSE(IsTrustedAccount(kAdminUser, {}));
}

TEST(TrustRule, WhatSetupWritesPassesAndReadsAsSddl) {
  // D:P protects the list from entries of the folder above. OICI passes each entry on to files and
  // subfolders, so it appears for a folder and is absent below for a file. 0x1f01ff is full
  // control, 0x1200a9 read and execute.
  EXPECT_EQ(AdminOnlySddl(true, ""), "D:P(A;OICI;0x1f01ff;;;S-1-5-18)(A;OICI;0x1f01ff;;;S-1-5-32-544)"
                                     "(A;OICI;0x1200a9;;;S-1-5-32-545)");
  // A named account gets a fourth entry with full control; with "" there are three.
  EXPECT_EQ(AdminOnlySddl(false, kSomeUser), "D:P(A;;0x1f01ff;;;S-1-5-18)(A;;0x1f01ff;;;S-1-5-32-544)"
                                             "(A;;0x1200a9;;;S-1-5-32-545)(A;;0x1f01ff;;;S-1-5-21-1-2-3-1001)");
  // The account of a setup without administrator rights is trusted by that setup only.
  const std::vector<TItemSecurity> own = {DriveRoot(), {"C:\\A", kSomeUser, true, AdminOnlyAces(kSomeUser)},
                                          {"C:\\A\\a.exe", kSomeUser, true, AdminOnlyAces(kSomeUser)}};
  // The same chain passes or fails by the list of trusted accounts alone: kSomeUser owns both
  // items and has full control of them, which is a problem as soon as another account is named
  // instead.
  EXPECT_FALSE(FindUntrustedWriter(own, TUse::Run, {kSomeUser}));
  EXPECT_TRUE(FindUntrustedWriter(own, TUse::Run, {kAdminUser}));
}

TEST(TrustRule, ProblemsInWords) {
  // The fields are kind, path, whether it is the file, account, rights and error code. The
  // account's display name and the error text are passed in separately, so the expected sentences
  // do not depend on the machine's accounts or language.
  TTrustProblem folder{TKind::Rights, "C:\\RT", false, kAuthenticatedUsers, kDelete, 0};
  EXPECT_EQ(DescribeTrustProblem(folder, "NT AUTHORITY\\Authenticated Users", ""),
            "文件夹“C:\\RT”允许“NT AUTHORITY\\Authenticated Users”移走或重命名它");
  folder.Rights = kDeleteChild;
  EXPECT_EQ(DescribeTrustProblem(folder, "Users", ""), "文件夹“C:\\RT”允许“Users”删除或替换其中的文件");
  // The same bit that means changing the content of a file means adding files when the item is a
  // folder, so the wording follows IsFile.
  folder.Rights = kWriteData;
  EXPECT_EQ(DescribeTrustProblem(folder, "Users", ""), "文件夹“C:\\RT”允许“Users”在其中添加文件");
  // Two rights are set, but the sentence names one: for a file, being able to change it covers the
  // case.
  const TTrustProblem file{TKind::Rights, "C:\\RT\\u.log", true, kEveryone, kWriteData | kDelete, 0};
  EXPECT_EQ(DescribeTrustProblem(file, "Everyone", ""), "文件“C:\\RT\\u.log”允许“Everyone”修改它");
  const TTrustProblem owner{TKind::Owner, "C:\\RT", false, kSomeUser, 0, 0};
  EXPECT_EQ(DescribeTrustProblem(owner, "PC\\user", ""), "文件夹“C:\\RT”的所有者“PC\\user”不是管理员");
  const TTrustProblem none{TKind::NoAccessList, "E:\\u.log", true, "", 0, 0};
  EXPECT_EQ(DescribeTrustProblem(none, "", ""), "文件“E:\\u.log”没有访问控制列表，任何用户都可以修改它");
  // Error 5 is access denied; its text, given as the last argument, ends the sentence.
  const TTrustProblem unreadable{TKind::Unreadable, "C:\\RT", false, "", 0, 5};
  EXPECT_EQ(DescribeTrustProblem(unreadable, "", "拒绝访问。"), "无法读取“C:\\RT”的权限：拒绝访问。");
}

}  // namespace
