#pragma once
// The program's start-up sequence: elevation, run mode, loading, the wizard or the silent
// install, the after-install actions, clean-up.
//
// The windows the sequence shows are reached through TStartupWindows, so the sequence itself can
// be driven in tests without any window.

#include <string>

#include "engine/SetupCommandLine.h"

class TInstallWizard;

class TStartupWindows {
 public:
  virtual ~TStartupWindows() = default;
  // Called before the package is read; the loading window attaches to the load progress when
  // it is made, here or at the latest when it is shown. A window never shown need not be made.
  virtual void CreateLoadingWindow(TInstallWizard& engine) = 0;
  virtual void ShowLoadingWindow() = 0;
  virtual void CloseLoadingWindow() = 0;
  // Modal language choice; the dialog selects the language on the engine.
  virtual void ShowLanguageDialog(TInstallWizard& engine) = 0;
  virtual void CreateBackgroundWindow(TInstallWizard& engine) = 0;
  virtual void ShowBackgroundWindow() = 0;
  // The wizard, shown modally; its progress page runs the install.
  virtual void RunWizard(TInstallWizard& engine) = 0;
  // Frees the background and loading windows.
  virtual void FreeWindows() = 0;
};

// Runs the whole sequence for a program started with the argument text `arguments` (GBK, the
// command line without the program's name; see SetupCommandLine.h for the switches).
SetupExitCode RunSetup(const std::string& arguments, TStartupWindows& windows);

// Starts `program` elevated with `params` and waits for it; its exit code becomes the result.
// The user's refusal of the elevation prompt ends quietly as Cancelled; a program that cannot be
// started at all gives Done, as nothing was attempted.
SetupExitCode RelaunchElevated(const std::string& program, const std::string& params);

// Everything after the elevation step: the run's log, engine creation to clean-up. Used by
// RunSetup and by tests that run the sequence in-process. With `options.Silent` no window of
// `windows` is made and no message box waits.
SetupExitCode RunLoadedSetup(TStartupWindows& windows, const TSetupCommandLine& options = {});
