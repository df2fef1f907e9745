// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "engine/SetupCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupCommandLine, ArgumentLinesAndWhatTheyAsk) {
  struct Case {
    const char* line;
    bool elevated, silent, run, help, hasDir;
    bool noRestart;
    const char* dir;
    const char* log;
  } cases[] = {
      {"", false, false, false, false, false, false, "", ""},
      {"-1", true, false, false, false, false, false, "", ""},
      {"/S", false, true, false, false, false, false, "", ""},
      {"/s /run", false, true, true, false, false, false, "", ""},
      {"/S /D=C:\\其他 目录\\App", false, true, false, false, true, false, "C:\\其他 目录\\App", ""},
      // Quotes around /D= or its folder are dropped; blanks after the folder too.
      {"/S \"/D=C:\\My Apps\\x\"", false, true, false, false, true, false, "C:\\My Apps\\x", ""},
      {"/S /D=\"C:\\My Apps\\x\"  ", false, true, false, false, true, false, "C:\\My Apps\\x", ""},
      {"/d=d:\\app", false, false, false, false, true, false, "D:\\app", ""},
      // The folder comes in its canonical form (InstallFolder.h), as Windows will name it.
      {"/D=C:\\media\\..\\A2", false, false, false, false, true, false, "C:\\A2", ""},
      {"/D=C:\\A3.", false, false, false, false, true, false, "C:\\A3", ""},
      {"/D=C:\\A4\\\\x", false, false, false, false, true, false, "C:\\A4\\x", ""},
      {"/D=C:\\A8\\.\\y", false, false, false, false, true, false, "C:\\A8\\y", ""},
      {"/D=C:\\A1/sub", false, false, false, false, true, false, "C:\\A1\\sub", ""},
      {"/D=\\\\server\\share\\App", false, false, false, false, true, false, "\\\\server\\share\\App", ""},
      {"/LOG=C:\\setup.log /S", false, true, false, false, false, false, "", "C:\\setup.log"},
      {"\"/log=C:\\日志 文件\\setup.log\" /S", false, true, false, false, false, false, "", "C:\\日志 文件\\setup.log"},
      {"/LOG=\"C:\\a b.log\"", false, false, false, false, false, false, "", "C:\\a b.log"},
      {"-1 /S /RUN /LOG=x.log /D=E:\\A B", true, true, true, false, true, false, "E:\\A B", "x.log"},
      {"/?", false, false, false, true, false, false, "", ""},
      {"/S /norestart", false, true, false, false, false, true, "", ""},
      {"/NORESTART /RUN /S /D=C:\\A", false, true, true, false, true, true, "C:\\A", ""},
      // A character whose second byte is "|" (0x7C) is no forbidden character.
      {"/D=C:\\\x95\x7C\\App", false, false, false, false, true, false, "C:\\\x95\x7C\\App", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TSetupCommandLine parsed = ParseSetupCommandLine(c.line);
    EXPECT_EQ(parsed.Elevated, c.elevated);
    EXPECT_EQ(parsed.Silent, c.silent);
    EXPECT_EQ(parsed.RunFinishActions, c.run);
    EXPECT_EQ(parsed.ShowHelp, c.help);
    EXPECT_EQ(parsed.HasInstallDir, c.hasDir);
    EXPECT_EQ(parsed.NoRestart, c.noRestart);
    EXPECT_EQ(parsed.InstallDir, c.dir);
    EXPECT_EQ(parsed.LogFile, c.log);
  }
}

TEST(SetupCommandLine, RefusedLinesNameTheProblemAndListTheSwitches) {
  struct Case {
    const char* line;
    SetupExitCode code;
    const char* named;  // part of the message
  } cases[] = {
      {"/SILENT", SetupExitCode::BadCommandLine, "“/SILENT”"},
      {"/S /quiet", SetupExitCode::BadCommandLine, "“/quiet”"},
      {"-2", SetupExitCode::BadCommandLine, "“-2”"},
      {"/D=C:\\App /S", SetupExitCode::BadCommandLine, "最后一个参数"},
      {"/D=C:\\App /LOG=x.log", SetupExitCode::BadCommandLine, "最后一个参数"},
      {"/D=", SetupExitCode::BadCommandLine, "缺少安装文件夹"},
      {"/D=\"\"", SetupExitCode::BadCommandLine, "缺少安装文件夹"},
      {"/LOG=", SetupExitCode::BadCommandLine, "缺少日志文件名"},
      {"/D=App", SetupExitCode::BadInstallFolder, "“App”"},
      {"/D=C:App", SetupExitCode::BadInstallFolder, "“C:App”"},
      {"/D=C:\\a|b", SetupExitCode::BadInstallFolder, "“C:\\a|b”"},
      {"/D=C:\\a\\b:c", SetupExitCode::BadInstallFolder, "“C:\\a\\b:c”"},
      {"/D=C:\\CON\\App", SetupExitCode::BadInstallFolder, "设备名"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParseSetupCommandLine(c.line);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& error) {
      EXPECT_EQ(error.Code, c.code);
      const std::string message = error.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      if (c.code == SetupExitCode::BadCommandLine) {
        EXPECT_NE(message.find("/LOG=文件"), std::string::npos) << message;
      }
    }
  }
}

TEST(SetupCommandLine, ArgumentsFollowTheProgramNameAsWindowsReadsIt) {
  EXPECT_EQ(ArgumentsOfCommandLine("\"C:\\My Setup\\setup.exe\" /S /D=C:\\A B"), "/S /D=C:\\A B");
  EXPECT_EQ(ArgumentsOfCommandLine("setup.exe   -1"), "-1");
  EXPECT_EQ(ArgumentsOfCommandLine("\"C:\\x\\setup.exe\"/S"), "/S");
  EXPECT_EQ(ArgumentsOfCommandLine("setup.exe"), "");
  EXPECT_EQ(ArgumentsOfCommandLine("\"C:\\unclosed quote"), "");
}

TEST(SetupCommandLine, SwitchesPassedOnReadBackTheSame) {
  const TSetupCommandLine original =
      ParseSetupCommandLine("/s /run /NoRestart \"/LOG=C:\\日志 文件\\a.log\" /D=C:\\其他 目录\\App");
  const std::string text = original.SwitchesText();
  EXPECT_EQ(text, "/S /RUN /NORESTART \"/LOG=C:\\日志 文件\\a.log\" /D=C:\\其他 目录\\App");
  const TSetupCommandLine again = ParseSetupCommandLine("-1 " + text);
  EXPECT_TRUE(again.Elevated && again.Silent && again.RunFinishActions && again.NoRestart);
  EXPECT_TRUE(ParseSetupCommandLine("/NORESTART").HasSwitches());
  EXPECT_EQ(again.LogFile, original.LogFile);
  EXPECT_EQ(again.InstallDir, original.InstallDir);
  EXPECT_TRUE(original.HasSwitches());
  EXPECT_FALSE(ParseSetupCommandLine("-1").HasSwitches());
  EXPECT_EQ(ParseSetupCommandLine("-1").SwitchesText(), "");
}

}  // namespace
