#pragma once
// What screen readers read of the layer's windows (Microsoft Active Accessibility, which UI
// Automation reads too).
//
// Windows describes every window itself (CreateStdAccessibleObject), but cannot see what the
// layer paints: the labels of a form or a panel, and the captions of the check boxes, which are
// labels beside a box too narrow to show its own text. So the layer's windows answer
// WM_GETOBJECT for their client area with an object of their own:
//   - a form or a panel: Windows' object of the window, with one child per control in creation
//     order (the tab order): each shown label as static text named by its text (a label that is
//     clicked like a link, as a link), each shown window as that window's object, and last the
//     windows inside it that the layer did not make (the web browser's); a check box's caption
//     label is not repeated beside its box;
//   - a check box: a check button named by its caption label, checked or not, with the label's
//     access key, whose default action turns it.
// An object lives as long as a screen reader holds it; once its control is gone it answers that
// it is gone (RPC_E_DISCONNECTED) and touches nothing.

#include <windows.h>

#include <string>

namespace ui {

class TWinControl;
class TAccessibleObject;

// WM_GETOBJECT for `control`'s window: true with `result` when the layer answers (the client
// area, with oleacc.dll there); false leaves the message to Windows. `object` keeps the
// control's object between requests, so that a screen reader meets the same object each time.
bool AnswerGetObject(TWinControl& control, WPARAM wParam, LPARAM lParam, TAccessibleObject*& object, LRESULT& result);
// The control is going: its object, if it has one, is told and let go.
void ReleaseAccessible(TAccessibleObject*& object) noexcept;
// The text a screen reader reads for a caption: without the "&" that marks an access key ("&&"
// is one "&").
std::wstring WithoutAccessKeyMarks(const std::wstring& caption);

}  // namespace ui
