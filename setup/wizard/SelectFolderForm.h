#pragma once
// The browse dialog of the folder pages: a shell folder tree and an edit box with the value being
// chosen. The start-menu page takes the picked folder's name, the install-folder page its path.
// Made by a page's Browse handler, configured, shown modally, read back on OK and freed.

#include <string>

#include "wizard/ui/Button.h"
#include "wizard/ui/Edit.h"
#include "wizard/ui/Form.h"
#include "wizard/ui/Label.h"

enum TStartFolderKindEnum { tfkStart, tfkFolder };

class TfrmSelectFolder : public ui::TForm {
 public:
  // Made hidden, with its texts in the chosen language. Needs the engine.
  TfrmSelectFolder();

  // The text of Edit1: what the dialog returns.
  std::string Value() const { return Edit1.Text(); }
  void SetValue(const std::string& value) { Edit1.SetText(value); }
  // The folder the tree starts at; the desktop when empty or not set.
  void SetRoot(const std::string& root);
  TStartFolderKindEnum Kind() const { return FKind; }
  void SetKind(TStartFolderKindEnum kind) { FKind = kind; }

  ui::TLabel Label1;
  ui::TEdit Edit1;
  ui::TButton BitBtn1;
  ui::TButton BitBtn2;

 private:
  TStartFolderKindEnum FKind = tfkFolder;
  std::string FRoot;
};
