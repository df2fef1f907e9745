#pragma once
// TZipDLL: the binding to the two auxiliary modules a package carries and setup calls, the
// decompressor (compression method 2) and the music player.
//
// Decompressor export, WINAPI, result ignored:
//   unMxZipBuff(payload, payloadLength32, &decoded, &decodedLength32, codecPathGbk)
// It allocates the decoded buffer; null means the payload did not decode. The buffer is released
// through the module's "FreeMxZipBuff" when it exports one; otherwise it is left alone, since
// memory from another module's allocator is not ours to free.
//
// Player exports, WINAPI: StartPlay(pathGbk, notification, context), StopPlay(), Resume().
// The notification is PlayEnded with this binding as context; it runs on the thread that called
// StartPlay, from its message loop, and calls Resume, so the music plays on until StopPlay.
//
// Modules are loaded by full path only ("X:\..." or "\\server\..."): a bare or relative name
// would make Windows search its DLL path. Exports that a module lacks are not called.

#include <windows.h>

#include <cstdint>
#include <string>

#include "format/FormatError.h"
#include "win32/LoadedModule.h"

// A payload that the decompressor could not turn into data: the package is damaged, or the
// decompressor module it carries is missing or unusable. A FormatError, so that the chunk reader
// names the file and volume and program start reports it as a damaged package.
class DecompressError : public format::FormatError {
 public:
  explicit DecompressError(const std::string& message) : format::FormatError(message) {}
};

// One piece of file data in the decompressor module's buffer. Releases the buffer through the
// module's release function when there is one and keeps the module loaded until then, so a
// piece may outlive the TZipDLL that made it. Move-only.
class DecodedPiece {
 public:
  using ReleaseFunction = void(WINAPI*)(void* decoded);

  DecodedPiece(void* data, std::uint32_t size, ReleaseFunction release, LoadedModule owner);
  ~DecodedPiece();
  DecodedPiece(DecodedPiece&& other) noexcept;
  DecodedPiece& operator=(DecodedPiece&&) = delete;
  DecodedPiece(const DecodedPiece&) = delete;
  DecodedPiece& operator=(const DecodedPiece&) = delete;

  const std::uint8_t* Data() const { return static_cast<const std::uint8_t*>(data_); }
  std::uint32_t Size() const { return size_; }

 private:
  void* data_;
  std::uint32_t size_;
  ReleaseFunction release_;
  LoadedModule owner_;
};

class TZipDLL {
 public:
  TZipDLL() = default;
  // Stops the music when the player is loaded, then unloads both modules.
  ~TZipDLL();
  TZipDLL(const TZipDLL&) = delete;
  TZipDLL& operator=(const TZipDLL&) = delete;

  // Remember `file` (GBK) and load the module from it, replacing the one loaded before (a
  // player is stopped first). Loading the decompressor already loaded from the same path keeps
  // it. A module that cannot be loaded, or a path that is not a full path, leaves none loaded:
  // no music, and method-2 decoding fails with DecompressError.
  void LoadPlayer(const std::string& file);
  void LoadDecompressor(const std::string& file);
  bool PlayerLoaded() const { return static_cast<bool>(FPlayerHandle); }
  bool DecompressorLoaded() const { return static_cast<bool>(FDecompressorHandle); }

  // Call the player's export of the same name when the player is loaded and has it.
  void StartPlay(const std::string& file) noexcept;
  void StopPlay() noexcept;
  void Resume() noexcept;

  // Decodes one method-2 payload through "unMxZipBuff", which is handed `codecFile` (the codec
  // library's full path, GBK). Throws DecompressError when no decompressor is loaded, it lacks
  // the export, or it returns no buffer.
  DecodedPiece UnzipBuff(const std::uint8_t* inBuf, std::uint32_t inLen, const std::string& codecFile);

 private:
  static void WINAPI PlayEnded(void* context) noexcept;

  LoadedModule FDecompressorHandle;
  LoadedModule FPlayerHandle;
  std::string FPlayerFile;
  std::string FDecompressorFile;
};
