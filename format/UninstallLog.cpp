/*
 * Turns an uninstall log into its file form and back. Writing lays the sections into a
 * CompressedBody, which deflates them piece by piece behind a reserved front, notes positions,
 * sizes and counts on the way, and fills in the front last. Reading inflates the body under a
 * limit, then walks the sections in the same order and compares the head's numbers with what it
 * finds. WriteHead and ReadUninstallLog must keep the same field order.
 */
#include "format/UninstallLog.h"

#include <algorithm>
#include <string>

#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/UninstallFileList.h"
#include "format/Zlib.h"

namespace format {

namespace {

// An empty string still takes its 4-byte count, so these are the smallest sizes an entry can have.
constexpr std::uint64_t kMinFileEntrySize = 4 + 1 + 2;
constexpr std::uint64_t kMinRegEntrySize = 4 + 4;

void WriteHead(ByteWriter& out, const TUNS_HEAD_DATA& head) {
  // Two 256-byte fields and the eight 4-byte numbers below make up the 544 bytes that the writer
  // reserves.
  out.CountedField(CutGbkText(head.ProductName, kCountedFieldMaxText), "ProductName");
  out.CountedField(CutGbkText(head.UninstallKey, kCountedFieldMaxText), "UninstallKey");
  for (std::uint32_t value : {head.FilesOffset, head.FilesBytes, head.FilesCount, head.RegOffset, head.RegBytes,
                              head.RegCount, head.ExtraOffset, head.ExtraBytes}) {
    out.U32(value);
  }
}

void EnterSection(ByteReader& in, const char* countField, const char* offsetField, std::uint32_t count,
                  std::uint32_t offset, std::uint64_t minSize) {
  in.SetContext("uninstall log head");
  in.Seek(offset, offsetField);
  // Refuses an impossible count before the caller sizes a vector by it. The product is 64-bit, so
  // it cannot overflow: with 70 bytes left, 10 file entries of at least 7 bytes pass and 11 fail.
  if (count * minSize > in.Remaining()) {
    in.Fail(countField, std::to_string(count) + " entries cannot fit the " + std::to_string(in.Remaining()) +
                            " body bytes after offset " + std::to_string(offset));
  }
}

// The writer puts the sections one after the other; a size or position that disagrees with the
// entries read means the head or the body was changed after writing.
void CheckSectionEnd(const ByteReader& in, const char* bytesField, std::uint32_t offset, std::uint32_t bytes) {
  // EnterSection placed the reader at offset and the entries only move it forward, so the
  // difference cannot go below zero.
  const std::uint64_t read = in.Position() - offset;
  if (read != bytes) {
    in.Fail(bytesField, "says " + std::to_string(bytes) + " bytes but the entries take " + std::to_string(read));
  }
}

void CheckNoGap(const ByteReader& in, const char* offsetField, std::uint32_t offset, std::uint64_t previousEnd) {
  if (offset != previousEnd) {
    in.Fail(offsetField, std::to_string(offset) + " does not follow the previous section, which ends at " +
                             std::to_string(previousEnd));
  }
}

}  // namespace

namespace {

// The body, compressed as it is written: it is never held whole, only a piece of it at a time.
class CompressedBody {
 public:
  explicit CompressedBody(Bytes& file) : file_(file), deflater_(9) {}

  // Counts uncompressed bytes, both handed over and still waiting, because the head's offsets
  // refer to the inflated body: 70000 flushed and 30 in the piece give 70030.
  std::uint64_t Position() const { return flushed_ + piece_.size(); }
  // The piece being filled; Flush once in a while hands it to the compressor.
  Bytes& Piece() { return piece_; }
  void Flush() {
    if (piece_.size() < kPieceSize) return;
    Hand();
  }
  void Finish() {
    // The rest may be smaller than kPieceSize, which Flush would hold back, so it is handed over
    // whatever its size.
    Hand();
    deflater_.Finish(file_);
  }

 private:
  static constexpr std::size_t kPieceSize = 64 * 1024;
  void Hand() {
    deflater_.Feed(ByteView(piece_), file_);
    flushed_ += piece_.size();
    // Emptied in place, not replaced: the ByteWriter in WriteUninstallLog goes on appending to
    // this same object.
    piece_.clear();
  }

  Bytes& file_;
  ZlibDeflater deflater_;
  Bytes piece_;
  std::uint64_t flushed_ = 0;
};

}  // namespace

Bytes WriteUninstallLog(const UninstallLog& log) {
  return WriteUninstallLog(log.Head, UninstallFileList(log.Files), log.Regs, ByteView(log.Extra), log.LangTexts);
}

Bytes WriteUninstallLog(const TUNS_HEAD_DATA& logHead, const UninstallFileList& files,
                        const std::vector<TUNS_REG_DATA>& regs, ByteView extra, const std::string& langTexts) {
  TUNS_HEAD_DATA head = logHead;
  // The head and the body's length come first; they are known once the body is written.
  Bytes file(kUninstallHeadSize + 4);
  CompressedBody body(file);
  ByteWriter out(body.Piece());
  head.FilesOffset = Checked32(body.Position(), "FilesOffset");
  head.FilesCount = Checked32(files.size(), "FilesCount");
  for (std::size_t i = 0; i < files.size(); ++i) {
    files.WriteEntry(i, body.Piece());
    body.Flush();
  }
  // A single file entry with a 4-byte path takes 4 + 4 + 1 + 2 = 11 bytes, so FilesBytes is 11 and
  // the registry section starts at 11.
  head.FilesBytes = Checked32(body.Position() - head.FilesOffset, "FilesBytes");
  head.RegOffset = Checked32(body.Position(), "RegOffset");
  head.RegCount = Checked32(regs.size(), "RegCount");
  for (const TUNS_REG_DATA& reg : regs) {
    out.String(reg.KeyPath, "KeyPath");
    out.String(reg.ValueName, "ValueName");
    body.Flush();
  }
  head.RegBytes = Checked32(body.Position() - head.RegOffset, "RegBytes");
  head.ExtraOffset = Checked32(body.Position(), "ExtraOffset");
  out.Append(extra);
  head.ExtraBytes = Checked32(extra.size, "ExtraBytes");
  out.String(langTexts, "language texts");
  body.Finish();

  Bytes front;
  ByteWriter frontOut(front);
  WriteHead(frontOut, head);
  // The length leaves out the head and this field itself: a 1000-byte file gives 1000 - 544 - 4 =
  // 452.
  frontOut.U32(Checked32(file.size() - front.size() - 4, "compressed body length"));
  // Fills the reserved bytes in place; front must be exactly as long as they are, or it would run
  // into the compressed body.
  std::copy(front.begin(), front.end(), file.begin());
  return file;
}

UninstallLog ReadUninstallLog(ByteView file, std::size_t maxBody) {
  ByteReader in(file, "uninstall log head");
  if (file.size < kUninstallHeadSize + 4) {
    in.Fail("size", "the file has " + std::to_string(file.size) + " bytes, fewer than the 544-byte head and length");
  }
  UninstallLog log;
  TUNS_HEAD_DATA& head = log.Head;
  head.ProductName = in.CountedField("ProductName");
  head.UninstallKey = in.CountedField("UninstallKey");
  head.FilesOffset = in.U32("FilesOffset");
  head.FilesBytes = in.U32("FilesBytes");
  head.FilesCount = in.U32("FilesCount");
  head.RegOffset = in.U32("RegOffset");
  head.RegBytes = in.U32("RegBytes");
  head.RegCount = in.U32("RegCount");
  head.ExtraOffset = in.U32("ExtraOffset");
  head.ExtraBytes = in.U32("ExtraBytes");
  in.SetContext("uninstall log");
  const std::uint32_t stored = in.U32("body length");
  const Bytes bodyBytes = ZlibDecompress(in.Take(stored, "body"), maxBody, "uninstall log body");
  if (in.Remaining() != 0) in.Fail("body length", std::to_string(in.Remaining()) + " bytes follow the body");

  ByteReader body(ByteView(bodyBytes), "uninstall log head");
  EnterSection(body, "FilesCount", "FilesOffset", head.FilesCount, head.FilesOffset, kMinFileEntrySize);
  CheckNoGap(body, "FilesOffset", head.FilesOffset, 0);
  log.Files.resize(head.FilesCount);
  for (std::size_t i = 0; i < log.Files.size(); ++i) {
    // The context carries the entry's index, so that a failed read names the damaged entry.
    body.SetContext("uninstall log, file entry " + std::to_string(i));
    log.Files[i].FileName = body.String("FileName");
    log.Files[i].Kind = body.U8("Kind");
    log.Files[i].Flags = body.U16("Flags");
  }
  body.SetContext("uninstall log head");
  CheckSectionEnd(body, "FilesBytes", head.FilesOffset, head.FilesBytes);
  EnterSection(body, "RegCount", "RegOffset", head.RegCount, head.RegOffset, kMinRegEntrySize);
  // The sum is made in 64 bits, so a large offset and size cannot wrap round to a matching value.
  CheckNoGap(body, "RegOffset", head.RegOffset, std::uint64_t{head.FilesOffset} + head.FilesBytes);
  log.Regs.resize(head.RegCount);
  for (std::size_t i = 0; i < log.Regs.size(); ++i) {
    body.SetContext("uninstall log, registry entry " + std::to_string(i));
    log.Regs[i].KeyPath = body.String("KeyPath");
    log.Regs[i].ValueName = body.String("ValueName");
  }
  body.SetContext("uninstall log head");
  CheckSectionEnd(body, "RegBytes", head.RegOffset, head.RegBytes);
  body.Seek(head.ExtraOffset, "ExtraOffset");
  CheckNoGap(body, "ExtraOffset", head.ExtraOffset, std::uint64_t{head.RegOffset} + head.RegBytes);
  // The extra block has no entries to measure, so its size is taken from the head; the language
  // texts must then end the body exactly.
  log.Extra = body.Take(head.ExtraBytes, "ExtraBytes").ToBytes();
  body.SetContext("uninstall log");
  log.LangTexts = body.String("language texts");
  if (body.Remaining() != 0) {
    body.Fail("language texts", std::to_string(body.Remaining()) + " bytes follow them; they must end the body");
  }
  return log;
}

}  // namespace format
