#pragma once
// The browse dialog of the folder pages: a shell folder tree and an edit box with the value being
// chosen. The start-menu page takes the picked folder's name, the install-folder page its path.
// Made by a page's Browse handler, configured, shown modally, read back on OK and freed.
//
// The edit box shows the value it was given until the user picks a folder in the tree (or types);
// the tree's selection does not follow the value, and only the user's own pick changes the value,
// not the selection a tree view makes by itself when it gets the focus.

#include <string>

#include "wizard/ui/Button.h"
#include "wizard/ui/Edit.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/Label.h"
#include "wizard/ui/ShellTreeView.h"

enum TStartFolderKindEnum { tfkStart, tfkFolder };

class TfrmSelectFolder : public ui::TForm {
 public:
  // Made hidden, with its texts in the chosen language and the desktop as the tree's root. Needs
  // the engine and COM on the thread.
  TfrmSelectFolder();

  // The text of Edit1: what the dialog returns.
  std::string Value() const { return Edit1.Text(); }
  void SetValue(const std::string& value) { Edit1.SetText(value); }
  // The folder the tree starts at; the desktop when empty or not set. A folder the shell does not
  // know leaves the tree empty (the value can still be typed).
  void SetRoot(const std::string& root);
  TStartFolderKindEnum Kind() const { return FKind; }
  void SetKind(TStartFolderKindEnum kind) { FKind = kind; }

  ui::TLabel Label1;
  ui::TEdit Edit1;
  ui::TShellTreeView ShellTreeView1;
  ui::TButton BitBtn1;
  ui::TButton BitBtn2;

  // The selected node changed: the user's pick writes Edit1, tfkStart the folder's name,
  // tfkFolder its path (empty without a selection).
  void ShellTreeView1Change(ui::TTreeSelectCause cause);

 private:
  TStartFolderKindEnum FKind = tfkFolder;
  std::string FRoot;
};
