#include "win32/HeldFile.h"

#include "win32/GbkWide.h"

namespace win32 {

std::optional<TFileIdentity> FileIdentity(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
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

}  // namespace win32
