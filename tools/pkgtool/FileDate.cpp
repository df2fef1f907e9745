#include "FileDate.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "PlatformTime.h"

namespace pkgtool {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
long DaysFromCivil(long year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

void CivilFromDays(long days, long& year, unsigned& month, unsigned& day) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

const long kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of the stored count

bool ValidDate(int year, int month, int day) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1899 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // Day counts start at 1899-12-30; earlier dates would need negative counts, whose time of day
  // the stored format counts backwards.
  if (year == 1899 && (month < 12 || day < 30)) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

}  // namespace

double DayCount(int year, int month, int day, int hour, int minute, int second) {
  const long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
  const double timeOfDay = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before day 0 the whole part still names the day and the fraction still counts its time, but
  // away from zero: 1899-12-29 18:00 is -1.75, not -0.25.
  return days < 0 ? static_cast<double>(days) - timeOfDay : static_cast<double>(days) + timeOfDay;
}

std::optional<double> ParseLocalDateTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = 0;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 || consumed != 10) {
    return std::nullopt;
  }
  if (text.size() > 10) {
    int rest = 0;
    if (std::sscanf(text.c_str() + 10, "%c%2d:%2d:%2d%n", &separator, &hour, &minute, &second, &rest) != 4 ||
        static_cast<std::size_t>(10 + rest) != text.size() || (separator != 'T' && separator != ' ') ||
        text.size() != 19) {
      return std::nullopt;
    }
  }
  if (!ValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 ||
      second < 0) {
    return std::nullopt;
  }
  return DayCount(year, month, day, hour, minute, second);
}

std::optional<std::string> FormatLocalDateTime(double dayCount) {
  if (!(dayCount >= 0) || dayCount > 3000000) return std::nullopt;
  const double whole = std::floor(dayCount);
  const long seconds = std::lround((dayCount - whole) * 86400.0);
  if (seconds >= 86400) return std::nullopt;
  long year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(static_cast<long>(whole) + kEpochOffset, year, month, day);
  char text[96];
  std::snprintf(text, sizeof text, "%04ld-%02u-%02uT%02ld:%02ld:%02ld", year, month, day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  const std::optional<double> back = ParseLocalDateTime(text);
  if (!back || *back != dayCount) return std::nullopt;
  return std::string(text);
}

bool InstallerCanSetFileDate(double dayCount) {
  // The installer sets dates through the DOS form, which holds the years 1980 to 2107; the
  // time is rounded to milliseconds first, so the last moment of 2107 may round into 2108.
  constexpr double kFirst = 29221.0;  // 1980-01-01
  constexpr double kEnd = 75972.0;    // 2108-01-01
  if (!std::isfinite(dayCount) || dayCount < kFirst) return false;
  const double whole = std::floor(dayCount);
  const double milliseconds = std::round((dayCount - whole) * 86400000.0);
  return whole + (milliseconds >= 86400000.0 ? 1.0 : 0.0) < kEnd;
}

double FileModificationDayCount(const std::filesystem::path& file) {
  const LocalTime time = FileModificationLocalTime(file);
  return DayCount(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second);
}

}  // namespace pkgtool
