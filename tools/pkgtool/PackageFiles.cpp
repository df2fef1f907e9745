#include "PackageFiles.h"

#include "ModulePrimer.h"
#include "StubResources.h"
#include "XzCodec.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PackageLayout.h"
#include "text/GbkText.h"

namespace pkgtool {

namespace {

bool EndsInPackageMarker(format::ByteSource& stream) {
  if (stream.Size() < format::kTrailerSize) return false;
  std::uint8_t marker[4];
  stream.ReadAt(stream.Size() - format::kTrailerSize, marker, sizeof marker);
  return format::LoadU32(marker) == format::kPackageMarker;
}

std::string NoPackageText(const std::filesystem::path& path, format::ByteSource& stream) {
  std::uint8_t start[2] = {};
  if (stream.Size() >= 2) stream.ReadAt(0, start, 2);
  const bool program = start[0] == 'M' && start[1] == 'Z';
  return PathText(path) + (program ? " is a program that holds no package" : " holds no package");
}

bool IsDiscPackageName(const std::filesystem::path& path) {
  return gbk::EqualsIgnoreAsciiCase(PathText(path.filename()), format::kDiscPackageName);
}

}  // namespace

OpenedPackage::OpenedPackage(const std::filesystem::path& path)
    : path_(path), disc_(IsDiscPackageName(path)), stream_(std::make_unique<FileSource>(path)) {
  if (!disc_) {
    // The same rules as the installer's: the "MEDIA" resource first; else the package at the end,
    // which in a signed program ends before the certificate table (and the padding before it).
    signature_ = format::FindCertificateTable(*stream_);
    media_ = ReadMediaResource(*stream_);
    if (media_) {
      stream_ = std::make_unique<format::MemorySource>(format::ByteView(*media_));
    } else if (signature_) {
      const std::uint64_t end = format::SignedPackageEnd(*stream_, *signature_);
      signaturePadding_ = signature_->Offset - end;
      stream_ = std::make_unique<format::PrefixSource>(std::move(stream_), end);
    }
  }
  std::optional<format::PackageInfo> info;
  try {
    info = format::ReadPackage(*stream_);
  } catch (const format::FormatError& error) {
    // A trailer with the Marker this format writes belongs to a package, damaged as it may be;
    // anything else that does not read as one is some other file.
    if (!EndsInPackageMarker(*stream_)) throw NotAPackage(NoPackageText(path, *stream_));
    throw;
  }
  if (!info) throw NotAPackage(NoPackageText(path, *stream_) + " (the trailer's Marker is 0)");
  info_ = std::move(*info);
  settings_ = format::ParseSettingsBlock(format::ByteView(info_.Settings));
  reader_ = std::make_unique<format::ChunkReader>(info_.Trailer.Method, MakeModulePayloadDecoder(PrimerOf(info_.Decompressor)));
}

format::ByteSource& OpenedPackage::Volume(std::uint32_t volume) {
  if (!disc_) return *stream_;
  auto found = volumes_.find(volume);
  if (found == volumes_.end()) {
    const std::filesystem::path file = path_.parent_path() / format::VolumeFileName(volume);
    try {
      found = volumes_.emplace(volume, std::make_unique<FileSource>(file)).first;
    } catch (const IoError& error) {
      throw format::FormatError("data volume " + std::to_string(volume) + ": " + error.what());
    }
  }
  return *found->second;
}

void OpenedPackage::ExtractFile(const format::TCOMPILE_FILE_DATA& file, const format::PieceSink& sink) {
  std::vector<format::TPACKAGE_BLOCK> blocks = format::BlocksOfFile(info_.Blocks, file.FileNo);
  const std::string what = "file " + std::to_string(file.FileNo);
  if (file.FileSize < 0) throw format::FormatError(what + ": FileSize " + std::to_string(file.FileSize) + " is negative");
  if (blocks.empty()) {
    // The installer creates an empty file whether or not it has a (0-byte) block.
    if (file.FileSize == 0) return;
    throw format::FormatError(what + ": no block holds its data");
  }
  if (!disc_ && blocks.size() > 1) {
    throw format::FormatError(what + ": " + std::to_string(blocks.size()) +
                              " blocks, but outside the disc form the installer reads only the first");
  }
  format::ExtractFile(*reader_, file.FileNo, blocks, static_cast<std::uint64_t>(file.FileSize),
                      [this](std::uint32_t volume) -> format::ByteSource& { return Volume(volume); }, sink);
}

}  // namespace pkgtool
