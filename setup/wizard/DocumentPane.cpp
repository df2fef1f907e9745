/*
 * Shows a document inside a panel, in a web browser control or a rich edit. Load drops the old
 * browser, then ShowFile picks the control by the kind of file and falls back to decoded text when
 * the browser cannot be used. A browser replaces the rich edit once it has navigated, so the two
 * are not kept side by side.
 */
#include "wizard/DocumentPane.h"

#include "engine/WinFiles.h"
#include "settings/DocumentText.h"
#include "win32/GbkWide.h"

namespace {

// Null means the real engine check is used; a set function stays in force for every pane until it
// is set back to null.
bool (*gBrowserCheck)() = nullptr;

bool BrowserUsable() { return gBrowserCheck != nullptr ? gBrowserCheck() : ui::TWebBrowser::HtmlEngineAvailable(); }

// The first call only measures. The byte count is passed explicitly, so the length includes no
// terminator; a failed conversion gives 0 and an empty result.
std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
  return wide;
}

std::string GbkToUtf8(std::string_view gbk) {
  const std::wstring wide = wintext::ToWide(gbk);
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr, nullptr);
  }
  return utf8;
}

}  // namespace

void TDocumentPane::SetBrowserCheckForTests(bool (*check)()) { gBrowserCheck = check; }

ui::TBounds TDocumentPane::Area() const { return {0, 0, FPanel.Width(), FPanel.Height()}; }

void TDocumentPane::Load(const std::string& path) noexcept {
  try {
    FWebBrowser.reset();
    if (!path.empty() && FileExists(path) && ShowFile(path)) return;
  } catch (...) {
    // An unreadable or odd file shows nothing; the page still works.
  }
  try {
    FWebBrowser.reset();
    ShowText(L"");
  } catch (...) {
    // Not even the rich edit: the panel stays empty.
  }
}

bool TDocumentPane::ShowFile(const std::string& path) {
  const doctext::TDocumentKind kind = doctext::DocumentKindOf(path);
  // Rich text and files with a text name skip the browser; for the rest, a false result continues
  // below with the rich edit.
  if (kind != doctext::TDocumentKind::RichText && !doctext::IsTextFileName(path) && ShowInBrowser(path)) return true;
  std::string bytes;
  if (!ReadSmallFile(path, bytes)) return false;
  // Rich text that the control refuses falls through and is shown as plain text.
  if (kind == doctext::TDocumentKind::RichText && MakeRichEdit().LoadRtf(bytes)) return true;
  const bool html = kind == doctext::TDocumentKind::Html;
  std::string text = doctext::DecodeToUtf8(bytes, html, GbkToUtf8);
  if (html) text = doctext::HtmlToText(text);
  ShowText(Utf8ToWide(text));
  return true;
}

bool TDocumentPane::ShowInBrowser(const std::string& path) {
  if (!BrowserUsable()) return false;
  try {
    // Held locally until navigation succeeds, so a failure destroys the new browser and leaves the
    // existing rich edit in place.
    auto browser = std::make_unique<ui::TWebBrowser>(FPanel, Area());
    if (!browser->Navigate(wintext::ToWide(path))) return false;
    FRichEdit.reset();
    FWebBrowser = std::move(browser);
    return true;
  } catch (const std::exception&) {
    return false;  // not created or not activated: the rich edit shows the file instead
  }
}

ui::TRichEdit& TDocumentPane::MakeRichEdit() {
  // Created on first need and reused by later loads; it takes the panel's size at that moment.
  if (!FRichEdit) FRichEdit = std::make_unique<ui::TRichEdit>(FPanel, Area());
  return *FRichEdit;
}

void TDocumentPane::ShowText(const std::wstring& text) { MakeRichEdit().SetPlainText(text); }
