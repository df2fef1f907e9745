#pragma once
// The engine object: one per run, created by program start and reachable through Engine().
//
// Adds to the loading half the run-mode handover of disc installs, the launching of programs and
// files, and the flag that the install run sets when it has completed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CustomInstallWizard.h"
#include "engine/FreeSpace.h"
#include "engine/InstallPlan.h"
#include "engine/LogMerge.h"
#include "engine/Sysfunc.h"
#include "engine/UndoJournal.h"
#include "engine/UnsLib.h"
#include "win32/HeldFile.h"

// The user cancelled the prompt for the next data volume: the run stops and the program ends.
class NextDiscCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "next disc cancelled"; }
};

class TInstallWizard : public TCustomInstallWizard {
 public:
  // Reads the Windows version and selects the built-in language.
  TInstallWizard();
  // Deletes the disc path file beside the program when there is one.
  ~TInstallWizard() override;

  // Whether the settings list at least one wizard page.
  bool HasWizardPages() const;
  // Opens or starts a file: before Windows Vista with the shell's "Open" verb (not waiting), from
  // Vista on elevated ("runas"), waiting for it. Throws SilentAbort when the user refuses.
  void RunFile(const std::string& fileName);
  // The same with parameters; the program's exit code when setup waited for it, else 0.
  DWORD RunFile(const std::string& fileName, const std::string& params);
  bool RunElevated(const std::string& fileName, const std::string& params, DWORD& exitCode);
  // Disc mode: copies the program and "_setup.dat" to the temporary folder, writes the disc path
  // file there and starts the copy with `params`. Returns whether both copies succeeded;
  // `copyExitCode` gets the copy's exit code when setup waited for it (from Windows Vista on).
  // The copy's folder (about the size of the program and "_setup.dat") goes when the copy has
  // ended; what cannot go then, and all of it where setup does not wait (before Vista), is
  // deleted at the next start of Windows. `copyRemoved` says whether it is gone already.
  bool RestartFromTemp(const std::string& params, DWORD& copyExitCode, bool& copyRemoved);
  // Asks the application to end: a modal wizard closes at once, as if cancelled.
  void QuitSetup();
  bool QuitRequested() const { return FQuitRequested; }

  // --- What the pages offer, for the wizard and for a run without it (PageDefaults.cpp) -----
  // What the installation needs: the selected components and the files.
  std::int64_t NeededSize() const;
  using TFolderOffer = ::TFolderOffer;
  // A folder typed on the install-folder page, found by its search or given by "/D=": in its
  // canonical form (text/InstallFolder.h) it becomes InstallDir when it has a root (drive or
  // share) with more room than needed. Text without a root yet is NotAFolder; rooted text that
  // CanonicalInstallFolder refuses is Unusable, its problem kept in InstallFolderProblem() until
  // the next offer. `freeSpace` gives the bytes free below a root.
  TFolderOffer OfferInstallFolder(const std::string& folder,
                                  const std::function<std::int64_t(const std::string& root)>& freeSpace);
  // Why the last folder offered cannot be the install folder; empty unless it was Unusable.
  const std::string& InstallFolderProblem() const { return FInstallFolderProblem; }
  // Before the install run uses InstallDir: the canonical form, whichever way the folder came in.
  // Throws SetupRefusal (BadInstallFolder) for a folder that cannot be made canonical; an empty
  // InstallDir (a package that installs nothing into it) stays empty.
  void MakeInstallDirCanonical();
  // The package forbids Chinese characters in the install folder and InstallDir holds one.
  bool InstallDirBreaksChineseRule() const;
  // The package looks for an earlier installation in the registry and it is not there.
  bool EarlierInstallationMissing();
  // The languages the package offers to choose from; the first is the dialog's default.
  std::vector<std::string> OfferedLanguages() const;

  // --- The install run (InstallRun.cpp) ---------------------------------------------------
  // Installs everything in a fixed order and sets FInstalled as its last act; runs at most once
  // per engine (a second call throws std::logic_error). Errors end the run and pass to the caller: SetupError (GBK message), format::FormatError, DecompressError,
  // SilentAbort; NextDiscCancelled when the user gives up on a missing data volume. Before an
  // error passes on, every change the run made is undone, the last first, from its undo record
  // (UndoJournal.h); what nothing can undo (a program it ran, a registration) is named in the
  // run's log. A run that completes removes what it kept for the undo.
  void RunInstall();
  // Replays the undo record a run of this product left when it was killed (InterruptedRun.cpp):
  // its changes undone, or, when it had completed, what it kept for that removed. Called by
  // program start once the package is loaded, before any page shows. Throws SetupError when the
  // record is in use (another setup of the product runs) or not every change could be undone (the
  // record stays for another try); a record that is not this product's, or that others can change,
  // is left as it is.
  void FinishInterruptedRun();
  // Starts the run's undo record (FUndo); every change from then on is preceded by its entry.
  void BeginUndoRecord();
  // The plan of the file list on this machine (InstallPlan.h), made once the component programs
  // of phase 0 have run, before the first file is touched.
  void PlanFiles();
  // The undo record of the run; null outside a run (the steps' tests call some steps alone).
  TUndoJournal* Undo() { return FUndo.get(); }
  // The state entry the plan asks for record `index`, written once, before its state changes.
  void SaveRecordState(std::size_t index);
  // The end of the run: the undo record committed and what it kept removed, or (on failure)
  // replayed; both say in the run's log what they could not do. Never throw.
  void CommitRun();
  void RollBackRun();
  void PrepareReplacedFiles();
  void PrepareExistingFiles();
  void CopyFiles(std::unique_ptr<format::ByteSource>& source);
  void WriteRegistryValues();
  void CreateShortcuts();
  void FinishFiles();
  void WriteUninstaller();
  // The install folder and the uninstaller's, which the recorder creates admin-only (UnsLib.h).
  void ProtectCreatedFolders();
  // Finds the earlier installation of the package's UninstallKey and reads its log for the merge
  // (EarlierInstallation.cpp): FEarlier, or nothing when there is none or its log cannot be used
  // (missing, unreadable, damaged, changeable by others, another product's), which only the run's
  // log tells. Never throws but std::bad_alloc.
  void DetectEarlierInstallation();
  // Undoes an existing destination's registration as its flags say, when setup can vouch for it.
  void UnregisterExisting(const TCOMPILE_FILE_DATA& file);
  // What a file's flags do after the copy (Run value, registration, start, import), when setup
  // can vouch for it.
  void FinishActions(const TCOMPILE_FILE_DATA& file);
  // The running Windows as "major.minor", for the files' OS filter.
  std::string VersionText() const;

  // --- One file (FileInstall.cpp) ---------------------------------------------------------
  enum class TFileResult {
    Skipped,    // in use, or the new copy could not take the destination's name
    Installed,  // FinishFiles still owes it its attributes and date
    // Its attributes and date were set through the temporary file's handle as it took the
    // destination's name (a file the run starts, registers or imports is never one of these)
    InstalledAndFinished,
  };
  // Installs one file record through a temporary file beside its destination, creating the
  // destination's folder (recorded for the uninstaller) when it is missing. In disc mode `source`
  // is replaced by the volume each block needs.
  TFileResult InstallFile(const TCOMPILE_FILE_DATA& file, std::unique_ptr<format::ByteSource>& source,
                          const TPlannedRecord& planned, const TDestinationState& before);
  static bool FileInUse(const std::string& path);
  void CreateFolder(const TCOMPILE_FILE_DATA& folder);
  static void SetFileAttr(const std::string& path, std::uint16_t flags, bool reset);
  // The attributes SetFileAttr gives.
  static DWORD FileAttributesFor(std::uint16_t flags, bool reset);
  // Sets the last-write time from a local date and time (day count), in the DOS 2-second form.
  static void SetFileDate(const std::string& path, double fileDate);
  // The UTC file time SetFileDate sets; false for a date the DOS form cannot hold (nothing is set).
  static bool FileTimeFor(double fileDate, FILETIME& utc);

  // --- Destination paths (PathResolution.cpp) ---------------------------------------------
  std::string ResolveFolder(const std::string& spec) const;
  // Rewrites the records to their destinations. Throws SetupError, before the run has changed
  // anything, for a destination (or the uninstaller's folder) that resolves to no full path.
  void ResolveTargets();
  bool HasDiskRoom(char driveLetter) const;

  // --- Shortcuts (Shortcuts.cpp) ----------------------------------------------------------
  // Creates the shortcut a record describes when its place was chosen, and records it.
  void CreateShortcut(const TCOMPILE_SHOTCUT_DATA& shortcut);
  void CreateUninstallShortcut(const std::string& location, const std::string& name, const std::string& target);

  // --- Registry, COM registration, launched programs (RegistryActions.cpp, Components.cpp) --
  // Writes one registry record; replaces the placeholders of a string record in the record.
  // Throws SetupError when the registry refuses a value after its key was opened.
  void WriteRegValue(TCOMPILE_REG_DATA& record);
  static void AddAutoRun(const std::string& path);
  // The undo entries of AddAutoRun's value, when the run keeps a record.
  void NoteAutoRunChange(const std::string& path);
  // Notes in the undo record (when there is one) that the run is about to do something nothing
  // can undo.
  void NoteIrreversible(const std::string& text);
  // Registers or unregisters a COM server through the system's registration program, waiting
  // for it up to a minute (an unregistration runs before the file is replaced; a registration
  // while the file is held, until the program has loaded it). A self-registering program is
  // waited for only when unregistering.
  static void RegisterServer(const std::string& path, bool doRegister);
  static void RegisterExeServer(const std::string& path, bool doRegister);
  // Imports a registry script silently and returns once the registry editor has read it. An ANSI
  // ("REGEDIT4", GBK) script is imported through a Unicode copy made in the work folder and
  // removed afterwards, so its Chinese names arrive right on any system code page. Throws
  // SetupError when that copy cannot be written.
  static void ImportRegFile(const std::string& path);
  void RunComponents(std::uint8_t phase);
  static bool ComponentNeeded(const TCOMPILE_COMPONENT_DATA& component);
  static void ExecuteAndWait(const std::string& program, const std::string& params);
  static void WriteStartPage(const std::string& address);
  static void ShellOpen(const std::string& path);

  // --- Files setup can vouch for (VouchedFiles.cpp) ----------------------------------------
  // setup runs with administrator rights: it starts, loads, registers, enters in the Run key or
  // imports a file only while nobody besides the administrators can change the file or what
  // leads to it (win32/WriteTrust.h), and only while it holds the file open so that it cannot be
  // replaced. A file this run wrote is held from the moment it took its name (KeepWrittenFile).
  struct TLeftOutAction {
    std::string Path;    // the file
    std::string Action;  // what was left out, in words ("注册", "运行", ...)
    std::string Reason;  // why, in words
    std::string Place;   // the folder (or the file) that others can change, for the message
  };
  // The file held for `action`, when setup can vouch for it; otherwise the action is left out
  // (written to the run's log and kept in FLeftOutActions) and an invalid file is returned. A file
  // this run wrote is handed over from where KeepWrittenFile put it. A file that does not exist
  // gives an invalid file and leaves nothing out: there is nothing to start.
  win32::THeldFile VouchedFile(const std::string& path, const std::string& action);
  // Called by InstallFile for a file it wrote whose flags start, load or import it: `writer`
  // still open on it under its name (null when it was moved by name). The writer is closed, the
  // file held, and when the file held is not the one written the actions are left out later.
  void KeepWrittenFile(const std::string& path, OutputFile& writer);
  // One message naming the places others can change and what was left out (under /S only the
  // log has it); nothing when nothing was left out.
  void ReportLeftOutActions();
  std::vector<TLeftOutAction> FLeftOutActions;

  std::unique_ptr<TUnsLib> FUnsLib;
  // The installation this run goes over, whose log WriteUninstaller merges into its own.
  std::optional<TEarlierInstallation> FEarlier;
  TInstallPlan FPlan;
  std::unique_ptr<TUndoJournal> FUndo;
  TOSVersion FOSVersion;
  bool FInstalled = false;
  // Destination files the run left as they were: in use, or the new copy could not take their name.
  int FSkippedFiles = 0;
  // Per record of FInfo->FFileList: whether CopyFiles already gave it its attributes and date.
  std::vector<bool> FFinishedFiles;

 private:
  // Files this run wrote and holds until their actions: held, or why they could not be.
  struct TWrittenFile {
    win32::THeldFile Held;
    std::string Problem;  // not empty: the file under the name is not (or not surely) the one written
  };
  std::map<std::string, TWrittenFile> FWrittenFiles;
  bool FQuitRequested = false;
  std::string FInstallFolderProblem;
  bool FRunStarted = false;
  bool FDiscRun = false;  // the run reads the data volumes (disc mode), found once as it starts
};

// The one engine of this run; null before program start creates it and after it is freed.
TInstallWizard* Engine();
void SetEngine(TInstallWizard* engine);
