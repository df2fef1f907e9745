// Reads the input as an undo record (format/UndoRecord.h), as setup and the uninstaller do before
// they replay one; a record that reads must write and read back the same, and its replay steps
// must name entries of the record. Anything but a FormatError (a crash, a leak, another
// exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "format/FormatError.h"
#include "format/UndoRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace format;
  TUndoRecord first;
  try {
    first = ReadUndoRecord(ByteView(data, size));
  } catch (const FormatError&) {
    return 0;
  }
  Bytes again = UndoRecordMagic();
  for (const TUndoEntry& entry : first.Entries) {
    const Bytes bytes = WriteUndoEntry(entry);
    again.insert(again.end(), bytes.begin(), bytes.end());
  }
  const TUndoRecord second = ReadUndoRecord(ByteView(again));
  if (second.Entries.size() != first.Entries.size() || second.Committed != first.Committed || second.Torn) {
    std::abort();
  }
  for (const TUndoStep& step : PlanUndo(first)) {
    if (step.Entry < first.Entries.data() || step.Entry >= first.Entries.data() + first.Entries.size()) std::abort();
  }
  return 0;
}
