#pragma once
// The install folder in its one canonical form.
//
// Whatever names the install folder (the "/D=" switch, the text typed on the install-folder page,
// the package's default, the folder an earlier installation left in the registry, the disk
// search) it is made canonical once, before it is shown, checked, used or recorded. Windows reads
// "C:\media\..\A2", "C:\A3.", "C:\A4\\x", "C:\A8\.\y" and "C:\A1/sub" as other texts
// ("C:\A2", "C:\A3", ...); a folder recorded in the spelling it was typed in is then not the
// folder Windows names when the uninstaller opens it, and the uninstaller takes every such item
// for a link and leaves it. So the text setup works with is the one Windows will name.
//
// Pure: no file is looked at; the text alone decides.

#include <string>
#include <string_view>

struct TInstallFolder {
  std::string Folder;   // the canonical folder; empty when Problem is set
  std::string Problem;  // why the text cannot be the install folder (GBK, for the user); empty when it can
  bool Rooted = false;  // the text begins with a root, whatever follows it ("C:\a<b" is rooted, "C:" not)
};

// The canonical form of `text`:
// - "/" is read as "\" (it is never the second byte of a GBK character; a second byte 0x5C is
//   part of its character and never a separator);
// - the root is a drive "X:\" (its letter in upper case) or a share "\\server\share\";
// - below the root, empty pieces and "." go, ".." takes away the piece before it (never the
//   root, as Windows reads it), and every piece loses its trailing dots and blanks (a piece left
//   empty goes too);
// - no trailing backslash, except for a root alone ("C:\").
// Refused, with Problem naming the piece: text without such a root (a lone letter, "C:", a
// relative path), and a piece that FileNameProblem refuses (a character Windows forbids in a name,
// such as < > | * ? " : or a control character; a device name such as CON or nul.txt). The same
// test serves "/D=" and the page.
TInstallFolder CanonicalInstallFolder(std::string_view text);
