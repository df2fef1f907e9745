/*
 * Turns one run-log entry into a text line or a JSON object and returns it as a string, leaving
 * the writing to the caller. The text form keeps only the time and the text; the JSON form also
 * carries step, what, outcome and, when set, the exit code. Line breaks become blanks in the first
 * and escapes in the second.
 */
#include "text/LogLine.h"

#include <cstdio>
#include <cstdlib>

#include "text/GbkText.h"

namespace {

std::string WithoutLineBreaks(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string IsoTime(const TLogTime& t) {
  // The sign is printed separately, so both parts must come from the absolute value: -210 minutes
  // gives 210, then "-03:30".
  const int offset = std::abs(t.UtcOffsetMinutes);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second, t.UtcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

}  // namespace

std::string TextLogLine(const TLogLine& line) {
  const TLogTime& t = line.Time;
  char time[64];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second, t.Millisecond);
  return time + WithoutLineBreaks(line.Text) + "\r\n";
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test below
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string JsonLogLine(const TLogLine& line) {
  std::string json = "{\"time\":" + JsonString(IsoTime(line.Time)) + ",\"step\":" + JsonString(line.Step) +
                     ",\"what\":" + JsonString(line.What) + ",\"outcome\":" + JsonString(line.Outcome) +
                     ",\"text\":" + JsonString(line.Text);
  // Tests whether a code is present, not its value, so exit code 0 is written too.
  if (line.ExitCode) json += ",\"exitCode\":" + std::to_string(*line.ExitCode);
  return json + "}\n";
}

bool IsJsonLogName(std::string_view path) {
  constexpr std::string_view kSuffix = ".jsonl";
  // The suffix is ASCII and starts on a character boundary whatever precedes it: a GBK second
  // byte is never a dot.
  return path.size() >= kSuffix.size() && gbk::EqualsIgnoreAsciiCase(path.substr(path.size() - kSuffix.size()), kSuffix);
}
