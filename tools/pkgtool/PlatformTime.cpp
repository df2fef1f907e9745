#include "PlatformTime.h"

#include <stdexcept>

#include "PlatformFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <ctime>
#endif

namespace pkgtool {

#ifdef _WIN32

LocalTime FileModificationLocalTime(const std::filesystem::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME time;
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) {
    throw std::runtime_error("cannot read the date of " + PathText(file));
  }
  return LocalTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

#else

LocalTime FileModificationLocalTime(const std::filesystem::path& file) {
  struct stat status;
  if (stat(file.c_str(), &status) != 0) throw std::runtime_error("cannot read the date of " + PathText(file));
  struct tm local;
  if (localtime_r(&status.st_mtime, &local) == nullptr) {
    throw std::runtime_error("cannot convert the date of " + PathText(file));
  }
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

#endif

}  // namespace pkgtool
