#pragma once
// File dates as the package stores them: a day count since 30 December 1899 with the time of
// day as fraction, local time. The manifest may give them as that number or as local
// date-time text "YYYY-MM-DDTHH:MM:SS" (or with a blank instead of the T, or a date alone).

#include <filesystem>
#include <optional>
#include <string>

namespace pkgtool {

// The day count of a local date and time (a valid one; years from 1 on).
double DayCount(int year, int month, int day, int hour, int minute, int second);

// The day count of a local date-time text, or nullopt when the text is not one.
std::optional<double> ParseLocalDateTime(const std::string& text);

// The text of a day count, if the count is a non-negative date with whole seconds that reads
// back to exactly the same number; otherwise nullopt (the number is then shown as it is).
std::optional<std::string> FormatLocalDateTime(double dayCount);

// Whether the installer can give an installed file this date: a number within the years 1980 to
// 2107 (the DOS form it sets dates through). Outside them it leaves the file's date as written.
bool InstallerCanSetFileDate(double dayCount);

// The file's modification time as a local day count. Throws std::runtime_error.
double FileModificationDayCount(const std::filesystem::path& file);

}  // namespace pkgtool
