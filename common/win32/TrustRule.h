#pragma once
// Who besides the administrators may change a file: the rule that setup and the uninstaller, which
// run with administrator rights, apply before they believe a file they read (the uninstall log)
// or start, load, register or import one.
//
// Pure code: it takes the owner and the access entries of the file and of every folder above it
// as values; WriteTrust.h reads them from Windows.
//
// Trusted accounts are Administrators (S-1-5-32-544), SYSTEM (S-1-5-18), TrustedInstaller and the
// administrator accounts the caller names (the account of an elevated program, which Windows may
// make the owner of what that program creates). Every other account counts as one untrusted user:
// "Authenticated Users", "Users", "Everyone" and the like take in every account there is.
//
// A file is changeable by someone untrusted when one item of its chain, the file itself or a
// folder above it up to the drive or share, lets an untrusted account
//   - anything at all: the item has no access list (a NULL DACL, as on FAT volumes) or its owner
//     is untrusted (an owner may always rewrite the access list);
//   - change the file (the file itself): write or append data, delete it, change its access
//     list or owner;
//   - replace it or a folder on its way (every folder): delete or rename what the folder holds
//     (delete child), rename the folder itself (delete; not for the drive's root), change its
//     access list or owner;
//   - put a file beside it (the file's own folder, for a file that is started or loaded only):
//     create files or folders there, where a program looks for its libraries first.
// Adding files elsewhere on the way replaces nothing and does not count. Entries that only deny,
// that only pass to what a folder will hold (inherit-only), or that name CREATOR OWNER or
// CREATOR GROUP (which stand for nobody until inherited) are not counted; an entry granting rights
// whose trustee cannot be read counts as untrusted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trust {

// Access rights as Windows numbers them (winnt.h); a folder's "add file" is a file's "write data".
namespace rights {
constexpr std::uint32_t kWriteData = 0x0002;       // FILE_WRITE_DATA / FILE_ADD_FILE
constexpr std::uint32_t kAppendData = 0x0004;      // FILE_APPEND_DATA / FILE_ADD_SUBDIRECTORY
constexpr std::uint32_t kDeleteChild = 0x0040;     // FILE_DELETE_CHILD
constexpr std::uint32_t kReadAndExecute = 0x1200A9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
constexpr std::uint32_t kFullControl = 0x1F01FF;   // FILE_ALL_ACCESS
constexpr std::uint32_t kDelete = 0x00010000;      // DELETE
constexpr std::uint32_t kWriteDac = 0x00040000;    // WRITE_DAC
constexpr std::uint32_t kWriteOwner = 0x00080000;  // WRITE_OWNER
constexpr std::uint32_t kGenericAll = 0x10000000;  // GENERIC_ALL
constexpr std::uint32_t kGenericWrite = 0x40000000;  // GENERIC_WRITE
}  // namespace rights

// Well-known accounts, as SID texts.
extern const char* const kAdministrators;    // S-1-5-32-544
extern const char* const kLocalSystem;       // S-1-5-18
extern const char* const kTrustedInstaller;  // S-1-5-80-956008885-...
extern const char* const kUsers;             // S-1-5-32-545
extern const char* const kCreatorOwner;      // S-1-3-0
extern const char* const kCreatorGroup;      // S-1-3-1
extern const char* const kOwnerRights;       // S-1-3-4: the owner, whoever it is

// One entry of an access list, as far as the rule needs it.
struct TAce {
  bool Grants = true;       // an entry that allows; entries that deny or audit are not listed
  bool AppliesHere = true;  // false: inherit-only, for what the folder will hold
  std::uint32_t Mask = 0;
  std::string Sid;          // "S-1-5-11"; empty: a granting entry whose trustee could not be read
};

// The owner and the access list of one file or folder.
struct TItemSecurity {
  std::string Path;       // for messages (GBK)
  std::string Owner;      // SID text; empty: unknown, which counts as untrusted
  bool HasDacl = true;    // false: a NULL DACL, which lets everyone do everything
  std::vector<TAce> Aces;
};

// What the file is used for.
enum class TUse {
  Read,  // its content is believed (the uninstall log): nobody untrusted may change or replace it
  Run,   // it is started, loaded, registered or imported: nor may anyone put a file beside it
};

struct TTrustProblem {
  enum class TKind {
    NoAccessList,  // Path has a NULL DACL
    Owner,         // Path's owner, Account, is not trusted
    Rights,        // Path grants Account the rights in Rights
    Unreadable,    // Path's owner or access list could not be read (Error)
  };
  TKind Kind = TKind::Rights;
  std::string Path;
  bool IsFile = false;          // Path is the file itself, not a folder on its way
  std::string Account;          // SID text; empty for an entry whose trustee could not be read
  std::uint32_t Rights = 0;     // those of the granted rights that count
  unsigned long Error = 0;      // Unreadable: the Windows error code
};

// Whether `sid` is trusted: one of the well-known accounts above or one of `adminAccounts`.
bool IsTrustedAccount(const std::string& sid, const std::vector<std::string>& adminAccounts);

// The first item, from the top down, that lets someone untrusted change the file, or nothing.
// `chain` runs from the drive's root (or the share) down to the file itself, which is last;
// an empty chain names no file and is a problem of its own (Unreadable, Path empty).
std::optional<TTrustProblem> FindUntrustedWriter(const std::vector<TItemSecurity>& chain, TUse use,
                                                 const std::vector<std::string>& adminAccounts);

// The problem in words for a message (GBK), e.g. "文件夹“C:\RT”允许“NT AUTHORITY\Authenticated Users”
// 移走或重命名它". `accountName`: the account's name, or its SID text when it has none; `errorText`:
// Windows' text of Error (Unreadable only).
std::string DescribeTrustProblem(const TTrustProblem& problem, const std::string& accountName,
                                 const std::string& errorText);

// The access entries of what setup creates for the uninstaller and as the install folder, in the
// manner of Program Files: full control for SYSTEM and Administrators, reading and starting for
// Users, passed on to everything inside (for a folder), and no rights taken over from the folder
// above. `extraAccount` (a SID text; empty: none) gets full control too: the account of a setup
// that runs without administrator rights, which must still be able to write what it made.
std::vector<TAce> AdminOnlyAces(const std::string& extraAccount);
// The same as SDDL ("D:P(A;OICI;FA;;;SY)..."), `folder` with inheritance to what it holds.
std::string AdminOnlySddl(bool folder, const std::string& extraAccount);

}  // namespace trust
