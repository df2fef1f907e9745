#pragma once
// What windows, message boxes and the shell need on the program's thread, started on first need
// rather than at program start: OLE (the web browser control, the picture reader, the folder
// tree and shell execution use COM) and the standard classes of the common controls library
// version 6, which the manifest selects.
//
// Under Wine each of them loads the display driver (and with it the X connection and the
// screen's fonts); a run that shows nothing, such as a silent install, therefore never calls
// PrepareUserInterface and does without them.

// Starts both, once per program run; later calls return at once. Call it before the first window
// or message box is made and before shell execution. A part that cannot be started is left out:
// standard windows still work without the common controls, and COM users report their own
// failure.
void PrepareUserInterface();

// Whether PrepareUserInterface has run in this process.
bool UserInterfacePrepared();

// Ends OLE on the thread when PrepareUserInterface started it there. One lives in the program's
// entry, around everything that may show a window.
class TUserInterfaceScope {
 public:
  TUserInterfaceScope() = default;
  ~TUserInterfaceScope();
  TUserInterfaceScope(const TUserInterfaceScope&) = delete;
  TUserInterfaceScope& operator=(const TUserInterfaceScope&) = delete;
};
