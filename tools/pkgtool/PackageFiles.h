#pragma once
// Opening a package for dump, extract and verify: a program with a package at its end (also
// when the program is code-signed) or in its "MEDIA" resource, a bare package, or _Setup.dat
// with its data volumes beside it. A program is read as the installer reads itself: the
// resource first, then the end of the file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "HostFiles.h"
#include "format/ChunkStream.h"
#include "format/PackageReader.h"
#include "format/SettingsBlock.h"
#include "format/SignedProgram.h"

namespace pkgtool {

// A file that holds no package at all (none at its end, none in a "MEDIA" resource), told apart
// from a damaged package: its trailer does not carry the Marker packages of this format hold.
class NotAPackage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OpenedPackage {
 public:
  // Reads trailer, information block and settings. Throws IoError, NotAPackage, or
  // format::FormatError for a damaged package.
  explicit OpenedPackage(const std::filesystem::path& path);

  bool Disc() const { return disc_; }
  // The package came from the program's "MEDIA" resource.
  bool FromResource() const { return media_.has_value(); }
  const format::PackageInfo& Info() const { return info_; }
  const format::SettingsBlock& Settings() const { return settings_; }
  // The certificate table of a code-signed program holding the package; nullopt when unsigned
  // (and always for _Setup.dat). Only its place is known: certificates are not checked.
  const std::optional<format::CertificateTable>& Signature() const { return signature_; }
  // Zero bytes between the appended package and the certificate table (a signing tool's padding
  // to 8 bytes, in an installer another builder made); 0 when it ends at the table.
  std::uint64_t SignaturePadding() const { return signaturePadding_; }

  // Decodes the data of `file` into `sink`, checking its length against FileSize. Outside the
  // disc form only the first block counts, as in the installer. An empty file needs no block.
  // Throws format::FormatError.
  void ExtractFile(const format::TCOMPILE_FILE_DATA& file, const format::PieceSink& sink);

 private:
  format::ByteSource& Volume(std::uint32_t volume);

  std::filesystem::path path_;
  bool disc_ = false;
  std::optional<format::CertificateTable> signature_;
  std::uint64_t signaturePadding_ = 0;
  std::optional<format::Bytes> media_;  // the resource's bytes, which stream_ then reads
  std::unique_ptr<format::ByteSource> stream_;
  format::PackageInfo info_;
  format::SettingsBlock settings_;
  std::unique_ptr<format::ChunkReader> reader_;
  std::map<std::uint32_t, std::unique_ptr<FileSource>> volumes_;
};

}  // namespace pkgtool
