// The run log's two forms: the same line as text and as one JSON object.

#include <gtest/gtest.h>

#include "text/LogLine.h"

namespace {

const TLogTime kTime{2026, 3, 7, 9, 5, 1, 480};

TEST(LogLine, TextFormStartsWithTheTimeToTheMillisecondAndKeepsEveryLineOnOne) {
  EXPECT_EQ(TextLogLine({kTime, "file", "C:\\A\\b.txt", "installed", "已安装：C:\\A\\b.txt", std::nullopt}),
            "2026-03-07 09:05:01.000 已安装：C:\\A\\b.txt\r\n");
  EXPECT_EQ(TextLogLine({kTime, "message", "", "", "消息：第一行\r\n第二行", std::nullopt}),
            "2026-03-07 09:05:01.000 消息：第一行  第二行\r\n");
  TLogTime later = kTime;
  later.Millisecond = 7;
  EXPECT_EQ(TextLogLine({later, "run", "", "", "x", std::nullopt}), "2026-03-07 09:05:01.007 x\r\n");
  // The JSON form keeps its time to the second.
  EXPECT_EQ(JsonLogLine({later, "run", "", "", "x", std::nullopt}).substr(0, 35), "{\"time\":\"2026-03-07T09:05:01+08:00\"");
}

TEST(LogLine, JsonFormHoldsTheSameLineWithItsStepAndOutcome) {
  EXPECT_EQ(JsonLogLine({kTime, "file", "C:\\A\\b.txt", "installed", "已安装：C:\\A\\b.txt", std::nullopt}),
            "{\"time\":\"2026-03-07T09:05:01+08:00\",\"step\":\"file\",\"what\":\"C:\\\\A\\\\b.txt\","
            "\"outcome\":\"installed\",\"text\":\"已安装：C:\\\\A\\\\b.txt\"}\n");
  // The last line carries the exit code as a number.
  TLogTime west = kTime;
  west.UtcOffsetMinutes = -210;  // Newfoundland
  EXPECT_EQ(JsonLogLine({west, "exit", "", "", "退出代码：3010", 3010}),
            "{\"time\":\"2026-03-07T09:05:01-03:30\",\"step\":\"exit\",\"what\":\"\",\"outcome\":\"\","
            "\"text\":\"退出代码：3010\",\"exitCode\":3010}\n");
}

TEST(LogLine, JsonStringsEscapeQuotesBackslashesAndControlCharacters) {
  struct Case {
    const char* text;
    const char* json;
  } cases[] = {
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"C:\\x", "\"C:\\\\x\""},
      {"1\r\n2\t3", "\"1\\r\\n2\\t3\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"中文 /", "\"中文 /\""},  // bytes above 0x7F and the slash stay as they are
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(LogLine, OnlyNamesEndingWithJsonlGetTheJsonForm) {
  struct Case {
    const char* path;
    bool json;
  } cases[] = {
      {"C:\\logs\\setup.jsonl", true}, {"C:\\logs\\SETUP.JSONL", true}, {"setup.jsonl", true},
      {"C:\\logs\\setup.log", false},  {"C:\\logs\\setup.json", false}, {"C:\\logs\\setup.jsonl.txt", false},
      {"jsonl", false},                {"C:\\jsonl\\setup.log", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsJsonLogName(c.path), c.json) << c.path;
}

}  // namespace
