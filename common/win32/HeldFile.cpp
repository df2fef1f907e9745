/*
 * Opens a file with shared reading only, identifies it by volume and index, and reads its whole
 * content through an open handle. Failures come back as values: an empty optional, or an error
 * code kept beside the result.
 */
#include "win32/HeldFile.h"

#include <algorithm>

#include "win32/GbkWide.h"

namespace win32 {

std::optional<TFileIdentity> FileIdentity(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  // Widened before the shift, since 32 bits cannot be shifted by 32: high 1 and low 2 give
  // 0x100000002.
  return TFileIdentity{information.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

THeldFile THeldFile::Open(const std::string& path) {
  THeldFile held;
  // GENERIC_READ holds READ_CONTROL, with which the file's access list is read through the handle.
  held.file_.Reset(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held.file_.Valid()) held.error_ = GetLastError();
  return held;
}

TWholeFileRead ReadWholeFile(HANDLE file, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
  TWholeFileRead outcome;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    outcome.Error = GetLastError();
    return outcome;
  }
  outcome.Size = static_cast<std::uint64_t>(size.QuadPart);
  // Checked before the resize, so an oversized file costs no memory and bytes keeps its old
  // content.
  if (outcome.Size > limit) {
    outcome.Result = TWholeFileRead::TResult::TooLarge;
    return outcome;
  }
  bytes.resize(static_cast<std::size_t>(outcome.Size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!ReadFile(file, bytes.data() + done, want, &read, nullptr)) {
      outcome.Error = GetLastError();
      return outcome;
    }
    // A successful read of 0 bytes is the end of the file; without the break, a file that shrank
    // would loop forever.
    if (read == 0) break;
    done += read;
  }
  bytes.resize(done);
  outcome.Result = TWholeFileRead::TResult::Read;
  return outcome;
}

}  // namespace win32
