#pragma once
// The lines of the run log that setup and the uninstaller write for "/LOG=file", in its two
// forms. The same lines, the same content:
//
//   text   2026-03-07 10:00:01.250 已安装：C:\App\app.exe（14 字节）
//   .jsonl {"time":"2026-03-07T10:00:01+08:00","step":"file","what":"C:\\App\\app.exe",
//           "outcome":"installed","text":"已安装：C:\\App\\app.exe（14 字节）"}
//
// one JSON object a line, its members always these five and in this order, the last line of a
// run adding "exitCode" (a number). `step` and `outcome` are ASCII words that stay the same
// whatever the language (the program's header lists them); `what` is the file, folder, key or
// program the step concerns, empty when it concerns the run as a whole; `text` is the line a
// person reads. A log file whose name ends with ".jsonl" (ASCII case ignored) gets the JSON form.
//
// All text here is UTF-8; the programs convert their GBK text before.

#include <optional>
#include <string>
#include <string_view>

struct TLogTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int UtcOffsetMinutes = 0;  // local time minus UTC (480 for China Standard Time)
  // The text form shows the milliseconds too, so that a person can see where a run spends its
  // time; the JSON form's time stays to the second, as its readers take it.
  int Millisecond = 0;
};

struct TLogLine {
  TLogTime Time;
  std::string Step;     // ASCII
  std::string What;     // UTF-8
  std::string Outcome;  // ASCII
  std::string Text;     // UTF-8
  std::optional<int> ExitCode;
};

// "2026-03-07 10:00:01.250 <text>\r\n". A line break inside the text becomes a blank, so that
// every line starts with its time.
std::string TextLogLine(const TLogLine& line);
// One JSON object and "\n".
std::string JsonLogLine(const TLogLine& line);
// Whether a log of this name is written in the JSON form.
bool IsJsonLogName(std::string_view path);
// `text` as a JSON string, with its quotes: '"', '\' and control characters escaped.
std::string JsonString(std::string_view utf8);
