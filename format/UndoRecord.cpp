#include "format/UndoRecord.h"

#include <zlib.h>

#include "format/FormatError.h"
#include "format/LittleEndian.h"

namespace format {

namespace {

constexpr char kMagic[kUndoMagicSize] = {'K', 'V', 'U', 'N', 'D', 'O', '\r', '\n'};
// Length and checksum around every entry.
constexpr std::size_t kFrameSize = 4 + 4;

std::uint32_t Checksum(const std::uint8_t* data, std::size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt piece = static_cast<uInt>(size < (1u << 30) ? size : (1u << 30));
    crc = crc32(crc, data, piece);
    data += piece;
    size -= piece;
  }
  return static_cast<std::uint32_t>(crc);
}

void WriteBytes(ByteWriter& out, const Bytes& bytes, const char* field) {
  out.U32(Checked32(bytes.size(), field));
  out.Append(ByteView(bytes));
}

void WriteTimes(ByteWriter& out, const TUndoTimes& times) {
  out.U32(times.Attributes);
  for (std::uint64_t time : {times.Creation, times.LastAccess, times.LastWrite}) out.I64(static_cast<std::int64_t>(time));
}

TUndoTimes ReadTimes(ByteReader& in) {
  TUndoTimes times;
  times.Attributes = in.U32("Attributes");
  times.Creation = static_cast<std::uint64_t>(in.I64("Creation"));
  times.LastAccess = static_cast<std::uint64_t>(in.I64("LastAccess"));
  times.LastWrite = static_cast<std::uint64_t>(in.I64("LastWrite"));
  return times;
}

TUndoValue ReadValue(ByteReader& in) {
  TUndoValue value;
  value.Name = in.String("Name");
  value.Type = in.U32("Type");
  const std::uint32_t size = in.U32("Data");
  value.Data = in.Take(size, "Data").ToBytes();
  return value;
}

void WriteValue(ByteWriter& out, const TUndoValue& value) {
  out.String(value.Name, "Name");
  out.U32(value.Type);
  WriteBytes(out, value.Data, "Data");
}

TUndoEntry ReadFields(ByteReader& in, std::uint8_t kind) {
  TUndoEntry entry;
  entry.Kind = static_cast<undo_kind::UndoKind>(kind);
  switch (kind) {
    case undo_kind::kHead:
      entry.UninstallKey = in.String("UninstallKey");
      entry.ProductName = in.String("ProductName");
      entry.PointerSize = in.U8("PointerSize");
      break;
    case undo_kind::kFile: {
      entry.Path = in.String("Path");
      entry.Temporary = in.String("Temporary");
      const std::uint8_t undo = in.U8("FileUndo");
      if (undo > static_cast<std::uint8_t>(TFileUndo::RestoreBackup)) in.Fail("FileUndo", std::to_string(undo) + " is no undo");
      entry.FileUndo = static_cast<TFileUndo>(undo);
      entry.Backup = in.String("Backup");
      entry.Times = ReadTimes(in);
      if (entry.FileUndo == TFileUndo::RestoreBackup && entry.Backup.empty()) in.Fail("Backup", "is empty");
      break;
    }
    case undo_kind::kState:
      entry.Path = in.String("Path");
      entry.Times = ReadTimes(in);
      break;
    case undo_kind::kFolder:
    case undo_kind::kIrreversible:
      entry.Path = in.String("Path");
      break;
    case undo_kind::kKey:
      entry.Root = in.String("Root");
      entry.Subkey = in.String("Subkey");
      break;
    case undo_kind::kValue:
      entry.Root = in.String("Root");
      entry.Subkey = in.String("Subkey");
      entry.Values.push_back(TUndoValue{in.String("Name"), 0, {}});
      entry.Existed = in.U8("Existed") != 0;
      entry.Values[0].Type = in.U32("Type");
      entry.Values[0].Data = in.Take(in.U32("Data"), "Data").ToBytes();
      break;
    case undo_kind::kKeyValues: {
      entry.Root = in.String("Root");
      entry.Subkey = in.String("Subkey");
      entry.Existed = in.U8("Existed") != 0;
      const std::uint32_t count = in.U32("count");
      // Each value takes at least its name's count, its type and its data's count.
      if (count > in.Remaining() / 12) in.Fail("count", std::to_string(count) + " values cannot fit the entry");
      for (std::uint32_t i = 0; i < count; ++i) entry.Values.push_back(ReadValue(in));
      break;
    }
    case undo_kind::kCommit:
      break;
    default:
      in.Fail("kind", std::to_string(kind) + " is no kind of entry");
  }
  return entry;
}

}  // namespace

Bytes UndoRecordMagic() { return Bytes(kMagic, kMagic + kUndoMagicSize); }

Bytes WriteUndoEntry(const TUndoEntry& entry) {
  Bytes fields;
  ByteWriter out(fields);
  out.U8(entry.Kind);
  switch (entry.Kind) {
    case undo_kind::kHead:
      out.String(entry.UninstallKey, "UninstallKey");
      out.String(entry.ProductName, "ProductName");
      out.U8(entry.PointerSize);
      break;
    case undo_kind::kFile:
      out.String(entry.Path, "Path");
      out.String(entry.Temporary, "Temporary");
      out.U8(static_cast<std::uint8_t>(entry.FileUndo));
      out.String(entry.Backup, "Backup");
      WriteTimes(out, entry.Times);
      break;
    case undo_kind::kState:
      out.String(entry.Path, "Path");
      WriteTimes(out, entry.Times);
      break;
    case undo_kind::kFolder:
    case undo_kind::kIrreversible:
      out.String(entry.Path, "Path");
      break;
    case undo_kind::kKey:
      out.String(entry.Root, "Root");
      out.String(entry.Subkey, "Subkey");
      break;
    case undo_kind::kValue: {
      const TUndoValue value = entry.Values.empty() ? TUndoValue{} : entry.Values[0];
      out.String(entry.Root, "Root");
      out.String(entry.Subkey, "Subkey");
      out.String(value.Name, "Name");
      out.U8(entry.Existed ? 1 : 0);
      out.U32(value.Type);
      WriteBytes(out, value.Data, "Data");
      break;
    }
    case undo_kind::kKeyValues:
      out.String(entry.Root, "Root");
      out.String(entry.Subkey, "Subkey");
      out.U8(entry.Existed ? 1 : 0);
      out.U32(Checked32(entry.Values.size(), "count"));
      for (const TUndoValue& value : entry.Values) WriteValue(out, value);
      break;
    case undo_kind::kCommit:
      break;
  }
  Bytes framed;
  ByteWriter frame(framed);
  frame.U32(Checked32(fields.size(), "entry length"));
  frame.Append(ByteView(fields));
  frame.U32(Checksum(fields.data(), fields.size()));
  return framed;
}

TUndoRecord ReadUndoRecord(ByteView file) {
  ByteReader in(file, "undo record");
  if (file.size < kUndoMagicSize || Bytes(file.data, file.data + kUndoMagicSize) != UndoRecordMagic()) {
    in.Fail("magic", "the file is no undo record");
  }
  in.Seek(kUndoMagicSize, "magic");
  TUndoRecord record;
  while (in.Remaining() > 0) {
    const std::size_t start = in.Position();
    const std::string context = "undo record, entry " + std::to_string(record.Entries.size()) + " at offset " +
                                std::to_string(start);
    if (record.Committed) {
      in.SetContext(context);
      in.Fail("kind", "an entry follows the commit");
    }
    // What a write cut short leaves: an entry that does not reach its end. It is the last.
    if (in.Remaining() < kFrameSize + 1) {
      record.Torn = true;
      break;
    }
    in.SetContext(context);
    const std::uint32_t length = in.U32("length");
    if (length == 0 || length > in.Remaining() - 4) {
      if (length == 0) in.Fail("length", "is 0");
      record.Torn = true;
      break;
    }
    const ByteView fields = in.Take(length, "fields");
    const std::uint32_t stored = in.U32("checksum");
    if (stored != Checksum(fields.data, fields.size)) {
      // Zeros where a cut-short write had not put its bytes yet look so too, at the very end.
      if (in.Remaining() == 0) {
        record.Torn = true;
        break;
      }
      in.Fail("checksum", "does not match the entry");
    }
    ByteReader entryIn(fields, context);
    const std::uint8_t kind = entryIn.U8("kind");
    TUndoEntry entry = ReadFields(entryIn, kind);
    if (entryIn.Remaining() != 0) entryIn.Fail("fields", std::to_string(entryIn.Remaining()) + " bytes left over");
    if (record.Entries.empty() != (entry.Kind == undo_kind::kHead)) {
      entryIn.Fail("kind", record.Entries.empty() ? "the first entry is no head" : "a second head");
    }
    if (entry.Kind == undo_kind::kCommit) record.Committed = true;
    record.Entries.push_back(std::move(entry));
  }
  if (record.Entries.empty()) {
    // A run killed before its head was written changed nothing.
    record.Torn = true;
  }
  return record;
}

std::vector<TUndoStep> PlanUndo(const TUndoRecord& record) {
  std::vector<TUndoStep> steps;
  if (record.Committed) {
    for (const TUndoEntry& entry : record.Entries) {
      if (entry.Kind == undo_kind::kFile && entry.FileUndo == TFileUndo::RestoreBackup) {
        steps.push_back({TUndoAction::DeleteBackup, &entry, entry.Backup});
      }
    }
    return steps;
  }
  for (auto it = record.Entries.rbegin(); it != record.Entries.rend(); ++it) {
    const TUndoEntry& entry = *it;
    switch (entry.Kind) {
      case undo_kind::kFile:
        if (entry.FileUndo == TFileUndo::RestoreBackup) steps.push_back({TUndoAction::RestoreFile, &entry, entry.Path});
        if (entry.FileUndo == TFileUndo::DeleteFile) steps.push_back({TUndoAction::DeleteFile, &entry, entry.Path});
        if (!entry.Temporary.empty()) steps.push_back({TUndoAction::DeleteFile, &entry, entry.Temporary});
        break;
      case undo_kind::kState:
        steps.push_back({TUndoAction::SetState, &entry, entry.Path});
        break;
      case undo_kind::kFolder:
        steps.push_back({TUndoAction::RemoveFolder, &entry, entry.Path});
        break;
      case undo_kind::kKey:
        steps.push_back({TUndoAction::RemoveKey, &entry, {}});
        break;
      case undo_kind::kValue:
        steps.push_back({entry.Existed ? TUndoAction::SetValue : TUndoAction::DeleteValue, &entry, {}});
        break;
      case undo_kind::kKeyValues:
        steps.push_back({TUndoAction::SetKeyValues, &entry, {}});
        break;
      case undo_kind::kHead:
      case undo_kind::kIrreversible:
      case undo_kind::kCommit:
        break;
    }
  }
  return steps;
}

}  // namespace format
