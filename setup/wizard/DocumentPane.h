#pragma once
// What the agreement and readme pages show in their panel: the package's file, in the system's
// web browser when it has an HTML engine, else as text in a read-only rich edit.
//
// The browser shows every file but ".rtf" and ".txt" (it would offer an RTF file for download or
// start a word processor with administrator rights, and reads a GBK text in the system's code
// page). The rich edit shows an ".rtf" file as RTF, an ".htm"/".html" file as its text, anything
// else as text (settings/DocumentText.h: UTF-8 or UTF-16 with their mark, else GBK). An empty
// path, a missing or unreadable file leave the pane blank. Loading never throws.

#include <memory>
#include <string>

#include "wizard/ui/RichEdit.h"
#include "wizard/ui/WebBrowser.h"

class TDocumentPane {
 public:
  // The pane fills `panel`, which must outlive it.
  explicit TDocumentPane(ui::TWinControl& panel) : FPanel(panel) {}
  TDocumentPane(const TDocumentPane&) = delete;
  TDocumentPane& operator=(const TDocumentPane&) = delete;

  // Shows the file (a GBK path) in place of what the pane showed.
  void Load(const std::string& path) noexcept;

  // Whichever shows the file; null when the other one does (or none could be made).
  ui::TWebBrowser* WebBrowser() const { return FWebBrowser.get(); }
  ui::TRichEdit* RichEdit() const { return FRichEdit.get(); }

  // Decides for tests whether the browser is used (null: whether the HTML engine is there).
  static void SetBrowserCheckForTests(bool (*check)());

 private:
  bool ShowFile(const std::string& path);
  bool ShowInBrowser(const std::string& path);
  void ShowText(const std::wstring& text);
  ui::TRichEdit& MakeRichEdit();
  ui::TBounds Area() const;

  ui::TWinControl& FPanel;
  std::unique_ptr<ui::TWebBrowser> FWebBrowser;
  std::unique_ptr<ui::TRichEdit> FRichEdit;
};
