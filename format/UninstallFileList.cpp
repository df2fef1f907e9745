/*
 * Stores file entries compactly by keeping the path bytes in one deque and fixed-size entries in
 * another, linked by position. Readers find a path's end from the next entry's start, so both
 * deques must change together and in the same order.
 */
#include "format/UninstallFileList.h"

#include <limits>

#include "format/FormatError.h"
#include "format/LittleEndian.h"

namespace format {

UninstallFileList::UninstallFileList(const std::vector<TUNS_FILE_DATA>& entries) {
  for (const TUNS_FILE_DATA& entry : entries) push_back(entry);
}

void UninstallFileList::push_back(const TUNS_FILE_DATA& entry) {
  // Subtracting on the right cannot wrap, since this check keeps names_ within 32 bits; every
  // NameStart therefore fits its field.
  if (entry.FileName.size() > std::numeric_limits<std::uint32_t>::max() - names_.size()) {
    throw FormatError("uninstall log: the recorded paths exceed 4 GiB");
  }
  // The entry goes in first, while names_.size() is still the position where its path will begin.
  entries_.push_back({static_cast<std::uint32_t>(names_.size()), entry.Flags, entry.Kind});
  names_.insert(names_.end(), entry.FileName.begin(), entry.FileName.end());
}

void UninstallFileList::clear() {
  // Swapping with empty temporaries gives the blocks back, which clear() on a deque need not do.
  std::deque<char>().swap(names_);
  std::deque<Entry>().swap(entries_);
}

std::size_t UninstallFileList::NameEnd(std::size_t index) const {
  // With paths of 4 and 5 bytes the starts are 0 and 4: entry 0 ends at 4 and entry 1, the last,
  // at 9.
  return index + 1 < entries_.size() ? entries_[index + 1].NameStart : names_.size();
}

TUNS_FILE_DATA UninstallFileList::operator[](std::size_t index) const {
  const Entry& entry = entries_[index];
  const auto first = names_.begin() + static_cast<std::ptrdiff_t>(entry.NameStart);
  const auto last = names_.begin() + static_cast<std::ptrdiff_t>(NameEnd(index));
  return {std::string(first, last), entry.Kind, entry.Flags};
}

void UninstallFileList::WriteEntry(std::size_t index, Bytes& out) const {
  const Entry& entry = entries_[index];
  const std::size_t start = entry.NameStart;
  const std::size_t length = NameEnd(index) - start;
  ByteWriter writer(out);
  writer.U32(static_cast<std::uint32_t>(length));
  const auto first = names_.begin() + static_cast<std::ptrdiff_t>(start);
  out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(length));
  writer.U8(entry.Kind);
  writer.U16(entry.Flags);
}

bool operator==(const UninstallFileList& a, const std::vector<TUNS_FILE_DATA>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const TUNS_FILE_DATA entry = a[i];
    if (entry.FileName != b[i].FileName || entry.Kind != b[i].Kind || entry.Flags != b[i].Flags) return false;
  }
  return true;
}

}  // namespace format
