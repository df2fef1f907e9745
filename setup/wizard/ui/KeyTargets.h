#pragma once
// Controls that see keys before the dialog manager does.
//
// The dialog manager (IsDialogMessage) takes Tab, the arrows, Enter and Esc for moving between
// controls and pressing buttons. A hosted document (the web browser's in-place object) must see
// them first to move and scroll inside the page, and a document on the current page scrolls on
// PgDn and PgUp wherever the focus is, as the pages' texts promise. A modal form's loop offers
// every key message to the registered targets first.

#include <windows.h>

namespace ui {

class TKeyTarget {
 public:
  // True when the target used the key; the loop then neither translates nor dispatches it.
  virtual bool TranslateKey(const MSG& message) = 0;

 protected:
  ~TKeyTarget() = default;
};

// A target registers while alive; the list is the user-interface thread's.
void AddKeyTarget(TKeyTarget* target);
void RemoveKeyTarget(TKeyTarget* target);

// Offers a key message (WM_KEYDOWN ... WM_SYSDEADCHAR) to the targets, newest first; true when
// one used it. Other messages are never offered.
bool OfferKeyToTargets(const MSG& message);

// Whether a PgDn or PgUp press for `window` should scroll a document shown in `document`: both
// lie in the same top-level window and the document is visible.
bool IsPageKeyFor(const MSG& message, HWND document);

}  // namespace ui
