#pragma once
// A file's modification time in the local time of the machine, the one piece of date handling
// that differs between Linux and Windows (PlatformTime.cpp).

#include <filesystem>

namespace pkgtool {

struct LocalTime {
  int Year, Month, Day, Hour, Minute, Second;
};

// Throws std::runtime_error naming the file when its date cannot be read.
LocalTime FileModificationLocalTime(const std::filesystem::path& file);

}  // namespace pkgtool
