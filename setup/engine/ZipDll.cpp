#include "engine/ZipDll.h"

#include <utility>

#include "win32/GbkWide.h"

namespace {

using UnMxZipBuffFunction = void(WINAPI*)(const void* payload, DWORD payloadLength, void** decoded,
                                          DWORD* decodedLength, const char* codecPath);
using PlayNotification = void(WINAPI*)(void* context);
using StartPlayFunction = void(WINAPI*)(const char* path, PlayNotification notification, void* context);
using NoArgumentFunction = void(WINAPI*)();

template <typename Function>
Function ExportAs(const LoadedModule& module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(module.Export(name)));
}

}  // namespace

DecodedPiece::DecodedPiece(void* data, std::uint32_t size, ReleaseFunction release, LoadedModule owner)
    : data_(data), size_(size), release_(release), owner_(std::move(owner)) {}

DecodedPiece::DecodedPiece(DecodedPiece&& other) noexcept
    : data_(other.data_), size_(other.size_), release_(other.release_), owner_(std::move(other.owner_)) {
  other.data_ = nullptr;
  other.release_ = nullptr;
}

DecodedPiece::~DecodedPiece() {
  if (data_ != nullptr && release_ != nullptr) release_(data_);
  owner_.Reset();  // only now may the module go
}

TZipDLL::~TZipDLL() {
  if (FPlayerHandle) StopPlay();
  FPlayerHandle.Reset();
  FDecompressorHandle.Reset();
}

void TZipDLL::LoadPlayer(const std::string& file) {
  if (FPlayerHandle) StopPlay();
  FPlayerHandle.Reset();
  FPlayerFile = file;
  FPlayerHandle = LoadedModule::Load(file);
}

void TZipDLL::LoadDecompressor(const std::string& file) {
  if (FDecompressorHandle && file == FDecompressorFile) return;
  FDecompressorHandle.Reset();
  FDecompressorFile = file;
  FDecompressorHandle = LoadedModule::Load(file);
}

void TZipDLL::StartPlay(const std::string& file) noexcept {
  if (auto start = ExportAs<StartPlayFunction>(FPlayerHandle, "StartPlay")) start(file.c_str(), &PlayEnded, this);
}

void TZipDLL::StopPlay() noexcept {
  if (auto stop = ExportAs<NoArgumentFunction>(FPlayerHandle, "StopPlay")) stop();
}

void TZipDLL::Resume() noexcept {
  if (auto resume = ExportAs<NoArgumentFunction>(FPlayerHandle, "Resume")) resume();
}

void WINAPI TZipDLL::PlayEnded(void* context) noexcept { static_cast<TZipDLL*>(context)->Resume(); }

DecodedPiece TZipDLL::UnzipBuff(const std::uint8_t* inBuf, std::uint32_t inLen, const std::string& codecFile) {
  if (!FDecompressorHandle) {
    throw DecompressError("the decompressor module \"" + FDecompressorFile + "\" is not loaded");
  }
  auto unzip = ExportAs<UnMxZipBuffFunction>(FDecompressorHandle, "unMxZipBuff");
  if (unzip == nullptr) {
    throw DecompressError("the decompressor module \"" + FDecompressorFile + "\" has no export \"unMxZipBuff\"");
  }
  auto release = ExportAs<DecodedPiece::ReleaseFunction>(FDecompressorHandle, "FreeMxZipBuff");
  void* decoded = nullptr;
  DWORD decodedLength = 0;
  unzip(inBuf, inLen, &decoded, &decodedLength, codecFile.c_str());
  if (decoded == nullptr) {
    throw DecompressError("a chunk of " + std::to_string(inLen) + " stored bytes does not decode through \"" +
                          FDecompressorFile + "\": the package is damaged");
  }
  LoadedModule owner = release != nullptr ? LoadedModule::Containing(reinterpret_cast<const void*>(release))
                                          : LoadedModule();
  return DecodedPiece(decoded, decodedLength, release, std::move(owner));
}
