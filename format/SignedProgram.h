#pragma once
// Code-signed programs with an appended package. Signing (Authenticode) adds a certificate
// table at the end of the program file and names it in the PE header's data directory 4, so the
// package that used to end the file now ends just before the table:
//
//   unsigned   stub | package (ending with its 96-byte trailer)                          = EOF
//   signed     stub | package (ending with its 96-byte trailer) | certificate table      = EOF
//
// The certificate table is a run of WIN_CERTIFICATE records, each starting on an 8-byte
// boundary: dwLength (4, the record's length with this header), wRevision (2: 0x0100 or
// 0x0200), wCertificateType (2: 1 to 4), then the certificate data.
//
// The table counts only when all of this holds; otherwise the program is treated as unsigned and
// the package ends the file, as before. Nothing in the table is trusted for anything else: the
// certificates are never looked at.
//   - the directory's Size is not 0 and its offset + Size is exactly the file's size;
//   - the offset is 8-byte aligned and lies behind the image's headers and sections;
//   - the records fill the table exactly, each with a known revision and type.
//
// Signing tools pad the program with zero bytes to an 8-byte boundary before they append the
// table. pkgtool makes its installers a multiple of 8 bytes long, so its trailer still ends at
// the table; an installer another builder made may end up to 7 bytes before it:
//
//   signed, padded   stub | package (... | trailer) | 1-7 zero bytes | certificate table = EOF
//
// The package then ends before the padding, but only where the trailer right before the table
// is not sound, the bytes skipped are all zero, and the trailer found behind them is: Marker 6,
// a known Method, its information block inside the stream that trailer ends.

#include <cstdint>
#include <memory>
#include <optional>

#include "format/ByteSource.h"

namespace format {

struct CertificateTable {
  std::uint64_t Offset = 0;  // file offset of the first record
  std::uint64_t Size = 0;    // bytes up to the end of the file
};

// The certificate table that ends `program`, if the rules above find one. Never throws a
// FormatError: a file that is not a PE image, or whose headers are damaged, has no signature.
// (A read error of the source itself still propagates.)
std::optional<CertificateTable> FindCertificateTable(ByteSource& program);

// Where the appended package of a signed program ends: at the table, or up to 7 zero bytes
// before it by the padding rule above. Never throws a FormatError.
std::uint64_t SignedPackageEnd(ByteSource& program, const CertificateTable& table);

// The first `size` bytes of another source, which it owns.
class PrefixSource : public ByteSource {
 public:
  PrefixSource(std::unique_ptr<ByteSource> whole, std::uint64_t size);
  std::uint64_t Size() const override { return size_; }
  void ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;

 private:
  std::unique_ptr<ByteSource> whole_;
  std::uint64_t size_;
};

// The package stream of the appended form inside a program file: the whole file, or, for a
// signed program, the bytes before its certificate table (and the padding before that).
std::unique_ptr<ByteSource> AppendedPackageStream(std::unique_ptr<ByteSource> program);

}  // namespace format
