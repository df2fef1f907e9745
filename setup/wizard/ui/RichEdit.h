#pragma once
// A read-only rich edit control ("RICHEDIT50W") with a vertical scroll bar: shows a text or an
// RTF document, and scrolls on PgDn and PgUp while it is on the current page, wherever the focus
// is (ui/KeyTargets.h). Tab, Esc and Enter with the focus inside are the dialog's keys, as with
// the focus on any other control of the page.
//
// msftedit.dll is not one of the DLLs Windows always takes from its system folder, so it is not
// imported but loaded by its full path in the system folder, once, and kept until the program
// ends. No OLE callback is set, so objects embedded in an RTF file are never created.

#include <string>
#include <string_view>

#include "wizard/ui/KeyTargets.h"
#include "wizard/ui/WinControl.h"

namespace ui {

class TRichEdit : public TWinControl, public TKeyTarget {
 public:
  // Throws std::runtime_error when msftedit.dll cannot be loaded or the window not made.
  TRichEdit(TWinControl& parent, const TBounds& bounds);
  ~TRichEdit() override;

  // Replaces the contents with plain text; line ends may be "\r\n", "\r" or "\n".
  void SetPlainText(std::wstring_view text);
  // Replaces the contents with an RTF document; false (and empty) when the control refuses it.
  bool LoadRtf(std::string_view rtf);
  // The contents as plain text, paragraphs ending in "\r\n" (or "\r", as the control keeps them).
  std::wstring PlainText() const;
  // Index of the topmost visible line.
  int FirstVisibleLine() const;

  bool TranslateKey(const MSG& message) override;

 protected:
  // An RTF document keeps its own fonts, which the control sizes for the screen itself.
  bool TakesFontAtNewDpi() const override { return !FRichText; }

 private:
  bool StreamIn(std::string_view bytes, UINT format);

  bool FRichText = false;
};

}  // namespace ui
