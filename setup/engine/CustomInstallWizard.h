#pragma once
// The engine's loading half: turns the package into working state before any page is shown.
//
// LoadPackage reads the trailer and information block, writes the three auxiliary modules to the
// temporary folder, keeps the uninstaller image, hands the settings to the store, reads the
// block table, unpacks the support files (pictures, language pack, component programs) into a
// fresh temporary folder and points the settings at them, chooses the language, fills the
// install choices and starts the music. It also offers the install-folder lookups and the
// progress events that the windows attach to.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineEvents.h"
#include "engine/InstallParms.h"
#include "engine/ZipDll.h"
#include "format/ByteSource.h"
#include "format/Bytes.h"
#include "format/ChunkStream.h"
#include "format/PackageRecords.h"
#include "settings/BaseObject.h"
#include "settings/CompileInfo.h"

class OutputFile;

// A callback of program start, without arguments.
using TStartCallback = std::function<void()>;

class TCustomInstallWizard : public TBaseObject {
 public:
  TCustomInstallWizard();
  ~TCustomInstallWizard() override;

  // Runs ReadPackage with the callbacks, then OnCloseProgress (also when reading fails). Throws
  // SetupError, format::FormatError or SettingsError when the package cannot be loaded.
  virtual void LoadPackage(const TStartCallback& OnLanguage, const TStartCallback& OnShowProgress,
                           const TStartCallback& OnCloseProgress);
  void ReadPackage(const TStartCallback& OnLanguage, const TStartCallback& OnShowProgress);

  // Run modes, decided afresh at each call: "_Setup.dat" beside the program; a "MEDIA" resource
  // of the named type "RCDATA"; otherwise the package is appended to the program file.
  static bool IsDiscMode();
  // Disc mode with the disc path file beside the program: this process is the copy a disc
  // handover started in the temporary folder.
  static bool IsDiscHandoverCopy();
  static bool IsResourceMode();
  // The package stream for loading: _Setup.dat, the resource, or the program file.
  static std::unique_ptr<format::ByteSource> OpenPackageStream();
  // The bytes of the "MEDIA" resource. Throws SetupError when there is none.
  static std::unique_ptr<format::ByteSource> OpenMediaResource();
  // The program file up to the end of its package: the whole file, or the bytes before the
  // certificate table of a code-signed program.
  static std::unique_ptr<format::ByteSource> OpenAppendedPackage();
  // Where a block's chunks lie: the data volume of that number in disc mode, else the package
  // stream. Throws SetupError when it cannot be opened.
  static std::unique_ptr<format::ByteSource> OpenVolume(std::uint32_t volume);
  // Reads the disc path file (the program's path + ".bpt") into DiscPath; false when absent.
  static bool LoadDiscPath();

  // Writes the modules, keeps the uninstaller image, parses the settings and the block table.
  void ReadInfoBlock(format::ByteSource& source);
  void ExtractSupportFiles(format::ByteSource& source);
  // Writes the file's blocks into `target`; throws format::FormatError when they do not come to
  // exactly `fileSize` bytes.
  void ExtractSupportFile(const std::string& target, std::uint32_t fileNo, std::int64_t fileSize,
                          format::ByteSource& source);

  // How UnpackFileBlocks reads one file's blocks, and whom it tells.
  struct TBlockReading {
    // Whether the blocks lie in the data volumes (OpenVolume) rather than in Source: asked once
    // by the caller, since finding out is a look at the disc for every file.
    bool DiscMode = false;
    format::ByteSource* Source = nullptr;  // the package stream, outside disc mode
    // The data volume of that number, in disc mode; throws when it cannot be had.
    std::function<format::ByteSource&(std::uint32_t volume)> OpenVolume;
    // Outside disc mode a file has one block; the install run reads only the first.
    bool FirstBlockOnly = false;
    format::PayloadDecoder Decoder;  // for method 2
    // After every chunk: the stored bytes it held and the bytes it decoded to.
    std::function<void(std::uint64_t storedBytes, std::uint64_t writtenBytes)> Progress;
    // Put before the text of a SetupError raised while a block is read, decoded or written.
    std::string ErrorPrefix;
  };
  // Decodes the blocks of file `fileNo`, in table order, into `dest`, and returns the bytes
  // written. Throws format::FormatError for a damaged block or more output than `maxOutput` (the
  // file's size), DecompressError for method-2 data the decompressor cannot decode, and what
  // OpenVolume and `dest` throw; what was written before an error stays in `dest`.
  std::uint64_t UnpackFileBlocks(std::uint32_t fileNo, std::uint64_t maxOutput, const TBlockReading& reading,
                                 OutputFile& dest);

  void InitProcessParms();
  // Every settings entry whose value equals `oldValue` (ASCII case ignored) gets `newValue`.
  void ReplaceSettingValue(const std::string& oldValue, const std::string& newValue);
  std::string FindInstallDirInRegistry();
  std::string FindInstallDirOnDisk();
  // Sum of the sizes of the selected components (taken as unsigned 32-bit numbers).
  std::int64_t GetComponentsSize() const;
  // Plays the package's background music, unless the run is silent.
  void StartMusic();

  // Languages.
  void SelectLanguage(const std::string& language);
  void LoadLanguagePack(const std::string& file);
  // The chosen language's text for `code`, else `defaultText`; "%s" becomes the product name.
  std::string GetText(const std::string& code, const std::string& defaultText) const;
  // The chosen language's text exactly as in the pack; empty when it has none.
  std::string FindText(const std::string& code) const;

  void SetOnInstallProgress(TProgressEvent event) { FOnInstallProgress = std::move(event); }
  void SetOnLoadProgress(TProgressEvent event) { FOnLoadProgress = std::move(event); }
  void SetOnSearchProgress(TSearchEvent event) { FOnSearchProgress = std::move(event); }

  TProgressEvent FOnInstallProgress;
  std::unique_ptr<TCompileInfo> FInfo;
  // The block table, ordered by FileNo once it is loaded; a file's blocks keep their stored
  // order among themselves.
  std::vector<format::TPACKAGE_BLOCK> FBlocks;
  // The blocks of file `fileNo`, in stored order: a range of FBlocks, found by halving, so a run
  // over every file costs n log n and not n squared.
  std::pair<std::vector<format::TPACKAGE_BLOCK>::const_iterator, std::vector<format::TPACKAGE_BLOCK>::const_iterator>
  BlocksOf(std::uint32_t fileNo) const;
  format::TPACKAGE_TRAILER FTrailer;
  std::string FDecompressorFile;
  std::string FPlayerFile;
  std::string FCodecFile;
  std::unique_ptr<TZipDLL> FZipDLL;
  format::Bytes FUninstallerImage;
  TProgressEvent FOnLoadProgress;
  std::int64_t FProgressTotal = 0;
  std::int64_t FProgressDone = 0;
  std::string FCurrentFile;
  TINSTALL_PROCESS_PARMS FParms;
  TSearchEvent FOnSearchProgress;

  std::string FLanguage;
  std::vector<std::string> FTexts;
  // A run no person follows ("/S"): set before loading.
  bool FSilent = false;

 protected:
  // Decodes method-2 payloads while loading: one binding per payload, unloaded after it.
  format::PayloadDecoder LoadTimeDecoder() const;

 private:
  // Writes a module's image to a new temporary file, remembered in `path`; the image goes with the call.
  void WriteModule(format::Bytes image, std::string& path);
};

// The letters of the fixed drives ("C:"), in order; removable and CD-ROM drives are left out.
std::vector<std::string> ListFixedDrives();
// Depth-first search below `folder` for the first folder that directly holds a file named in
// `names` (ASCII case ignored); that folder without trailing backslash, or empty. Reports every
// folder after its own search and every file that did not match through `progress`.
std::string SearchFolderForFiles(const std::string& folder, const std::vector<std::string>& names,
                                 const TSearchEvent& progress);
