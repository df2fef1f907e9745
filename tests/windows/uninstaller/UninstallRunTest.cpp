// One uninstall in-process, against a throwaway installation made by the test: what goes, what
// stays and why, and what a damaged log leaves untouched.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "win32/Handles.h"
#include "RegistryRemoval.h"
#include "SafeDelete.h"
#include "UninstallerTestSupport.h"
#include "format/LittleEndian.h"
#include "format/SettingsBlock.h"
#include "text/CommaList.h"
#include "win32/GbkWide.h"
#include "win32/RunLog.h"
#include "win32/UndoReplay.h"
#include "format/UndoRecord.h"

using namespace uninstaller_test;

namespace {

constexpr std::uint8_t kFile = format::uns_kind::kFile;
constexpr std::uint8_t kFolder = format::uns_kind::kFolder;

bool Listed(const TUninstallOutcome& outcome, const std::string& item, TLeftReason reason) {
  for (const TLeftover& left : outcome.Left) {
    if (left.Item == item && left.Reason == reason) return true;
  }
  return false;
}

std::string Reg(const std::string& fullKey) { return "我的电脑\\" + fullKey; }

// A small installation: nested folders with files (one read-only and hidden), shortcut files in a
// folder that existed before, registry values of three types with a default value under a key the
// log names key-only before its values, and the Windows uninstall entry.
class UninstallRun : public UninstallTest {
 protected:
  void SetUp() override {
    UninstallTest::SetUp();
    data = app + "\\数据";
    deep = data + "\\深层";
    links = root + "\\Links";
    product = regRoot + "\\产品";
    MakeFolder(deep);
    MakeFolder(links);
    WriteFileText(app + "\\app.exe", "MZ app");
    WriteFileText(app + "\\说明.txt", "说明", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    WriteFileText(deep + "\\big.bin", std::string(100000, 'x'));
    WriteFileText(links + "\\示例.lnk", "lnk");
    WriteFileText(links + "\\网站.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n");
    SetString(product, "InstallDir", app);
    SetString(product, "@", "默认值");
    SetDword(product, "Count", 0xFFFFFFFF);
    SetBinary(product, "Blob", {0xAB, 0xC0});
    WriteUninstallEntry();

    log = NewLog();
    log.Files = {
        {app, kFolder, 0},
        {data, kFolder, 0},
        {deep, kFolder, 0},
        {app + "\\app.exe", kFile, format::CFF_OVERWRITE},
        {app + "\\说明.txt", kFile, format::CFF_OVERWRITE | format::CFF_READONLY | format::CFF_HIDDEN},
        {deep + "\\big.bin", kFile, 0},
        {links + "\\示例.lnk", kFile, 0},
        {links + "\\网站.url", kFile, 0},
    };
    log.Regs = {
        {Reg(product), ""},
        {Reg(product), "InstallDir"},
        {Reg(product), "@"},
        {Reg(product), "Count"},
        {Reg(product), "Blob"},
    };
  }

  // All but the program file and the folder holding it, which go once the program has ended.
  void ExpectAllGone() {
    for (const format::TUNS_FILE_DATA& entry : log.Files) {
      if (entry.FileName != app) {
        EXPECT_FALSE(Exists(entry.FileName)) << entry.FileName;
      }
    }
    EXPECT_TRUE(FolderHoldsOnly(app, "卸载 测试软件.exe"));
    EXPECT_TRUE(programHandedOver);
    EXPECT_EQ(programFolders, std::vector<std::string>{app});
    EXPECT_FALSE(KeyExists(product));
    EXPECT_FALSE(KeyExists(entryKey));
    EXPECT_FALSE(Exists(logPath));
  }

  std::string data, deep, links, product;
  format::UninstallLog log;
};

}  // namespace

TEST_F(UninstallRun, RemovesEverythingTheLogNamesAndNothingElse) {
  // Not named by the log: a shortcut beside the logged ones, a value beside the logged key.
  WriteFileText(links + "\\别人的.lnk", "other");
  SetString(regRoot + "\\别人的", "Keep", "1");
  WriteLog(log);

  const TUninstallOutcome outcome = Run();
  EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
  EXPECT_TRUE(outcome.Left.empty()) << outcome.Message;
  ExpectAllGone();
  EXPECT_TRUE(Exists(links + "\\别人的.lnk"));
  EXPECT_TRUE(Exists(links));  // existed before the install: not in the log
  EXPECT_EQ(StringValue(regRoot + "\\别人的", "Keep"), "1");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(UninstallRun, AsksForTheShellFoldersOnlyWhenTheLogNamesSomethingOutsideTheInstallFolder) {
  const std::string runKey = Reg(regRoot + "\\Microsoft\\Windows\\CurrentVersion\\Run");
  const struct {
    const char* name;
    bool links;     // the shortcut files in the shell folder stay in the log
    bool runValue;  // the log names a Run value
    int lookups;
  } cases[] = {
      {"everything in the install folder", false, false, 0},
      {"shortcuts in a shell folder", true, false, 1},
      {"a Run value, which may start a program in a shell folder", false, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    shellFolderLookups = 0;
    if (!c.links) log.Files.resize(log.Files.size() - 2);
    if (c.runValue) log.Regs.push_back({runKey, "测试"});
    WriteLog(log);
    const TUninstallOutcome outcome = Run();
    EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
    EXPECT_EQ(shellFolderLookups, c.lookups);
    EXPECT_FALSE(Exists(deep + "\\big.bin"));
    EXPECT_EQ(Exists(links + "\\示例.lnk"), !c.links);
  }
}

TEST_F(UninstallRun, AsksFirstAndClosesWithTheLogsTexts) {
  const struct {
    const char* name;
    std::string texts;
    bool answer;
    const char* question;
    const char* caption;
    const char* closing;
    TUninstallExit exit;
  } cases[] = {
      {"built-in texts, yes", "", true, "您确实要从电脑中完全移除“测试软件”及其所有组件吗？", "“测试软件”卸载程序",
       "“测试软件”已成功地从您的电脑中移除。", TUninstallExit::Done},
      {"the pack's texts, no", WriteCommaList({"067=Uninstall", "068=Remove %s?", "069=Gone.", "071=%s Uninstaller"}),
       false, "Remove 测试软件?", "测试软件 Uninstaller", nullptr, TUninstallExit::Cancelled},
      {"the pack's texts, yes", WriteCommaList({"068=Remove %s?", "069=%s is gone.", "071=%s Uninstaller"}), true,
       "Remove 测试软件?", "测试软件 Uninstaller", "测试软件 is gone.", TUninstallExit::Done},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    boxes.clear();
    log.LangTexts = c.texts;
    WriteLog(log);
    answer = c.answer;
    const TUninstallOutcome outcome = Run(false);
    EXPECT_EQ(outcome.Exit, c.exit);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Question);
    EXPECT_EQ(boxes[0].Text, c.question);
    EXPECT_EQ(boxes[0].Caption, c.caption);
    if (c.closing == nullptr) {
      // Cancelled: no closing message, nothing touched.
      EXPECT_EQ(boxes.size(), 1u);
      EXPECT_TRUE(Exists(app + "\\app.exe"));
      EXPECT_TRUE(Exists(logPath));
      EXPECT_TRUE(ValueExists(product, "@"));
      EXPECT_TRUE(KeyExists(entryKey));
      EXPECT_FALSE(programHandedOver);
    } else {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1].Text, c.closing);
      EXPECT_EQ(boxes[1].Caption, c.caption);
      EXPECT_FALSE(boxes[1].Problem);
      ExpectAllGone();
    }
  }
}

// What the user added keeps its folder and every folder above it; a key-only entry whose key holds
// more than the log names keeps its key. Both are listed; the rest goes.
TEST_F(UninstallRun, KeepsFoldersAndKeysThatStillHoldSomething) {
  WriteFileText(data + "\\我的笔记.txt", "mine");
  SetString(product, "UserSetting", "mine");
  WriteLog(log);

  const TUninstallOutcome outcome = Run(false);
  EXPECT_EQ(outcome.Exit, TUninstallExit::ItemsLeft);
  EXPECT_EQ(ReadFileText(data + "\\我的笔记.txt"), "mine");
  EXPECT_FALSE(Exists(deep));
  EXPECT_FALSE(Exists(app + "\\app.exe"));
  EXPECT_FALSE(Exists(app + "\\说明.txt"));
  EXPECT_FALSE(ValueExists(product, "InstallDir"));
  EXPECT_FALSE(ValueExists(product, "@"));
  EXPECT_EQ(StringValue(product, "UserSetting"), "mine");
  EXPECT_FALSE(KeyExists(entryKey));
  EXPECT_FALSE(Exists(logPath));

  EXPECT_TRUE(Listed(outcome, data, TLeftReason::NotEmpty)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, app, TLeftReason::NotEmpty)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, Reg(product), TLeftReason::NotEmpty)) << outcome.Message;
  EXPECT_EQ(outcome.Left.size(), 3u) << outcome.Message;
  // The closing message heads the list with text 070 and names each item.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].Problem);
  EXPECT_EQ(boxes[1].Text.find("“测试软件”已从您的电脑中移除，但下列项目未能删除"), 0u) << boxes[1].Text;
  EXPECT_NE(boxes[1].Text.find(data + "（其中还有其他内容）"), std::string::npos) << boxes[1].Text;
}

// "/LOG=": a line for each item the log names, gone or left with its reason.
TEST_F(UninstallRun, TheRunsLogNamesWhatWentAndWhatStayedWithTheReason) {
  WriteFileText(data + "\\我的笔记.txt", "mine");
  WriteLog(log);
  const std::string runLog = root + "\\removal.log";
  ASSERT_EQ(runlog::Open(runLog, runlog::TLogStart::Fresh, "卸载程序"), "");
  const TUninstallOutcome outcome = Run();
  runlog::Close();
  EXPECT_EQ(outcome.Exit, TUninstallExit::ItemsLeft);

  const std::wstring wide = [&] {
    const std::string utf8 = ReadFileText(runLog);
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), static_cast<int>(text.size()))));
    return text;
  }();
  const std::string text = wintext::ToGbk(wide);
  for (const std::string& line :
       {"卸载日志：" + logPath + "（测试软件，8 个文件和文件夹记录，5 个注册表记录）", "已移除：" + app + "\\app.exe",
        "已移除：" + deep, "未移除：" + data + "（其中还有其他内容）", "已移除：" + Reg(product) + "\\Count",
        "已移除：" + logPath, std::string("卸载程序本身在本程序结束后删除：")}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

TEST_F(UninstallRun, RefusesADamagedLogAndRemovesNothing) {
  const format::Bytes good = format::WriteUninstallLog(log);
  const std::uint32_t bodyLength = format::LoadU32(good.data() + 544);
  struct Case {
    std::string name;
    std::function<void(format::Bytes&)> damage;
    const char* problem;  // in the message
  };
  const auto cut = [](std::size_t size) { return [size](format::Bytes& b) { b.resize(size); }; };
  const auto flip = [](std::size_t at) { return [at](format::Bytes& b) { b[at] ^= 0x20; }; };
  const auto store = [](std::size_t at, std::uint32_t value) {
    return [at, value](format::Bytes& b) { format::StoreU32(b.data() + at, value); };
  };
  const std::vector<Case> cases = {
      {"empty file", cut(0), "fewer than the 544-byte head"},
      {"cut inside the head", cut(300), "fewer than the 544-byte head"},
      {"cut after the head", cut(546), "fewer than the 544-byte head"},
      {"cut at the body", cut(548), "body: needs"},
      {"cut inside the body", cut(548 + bodyLength / 2), "body: needs"},
      {"last byte missing", cut(good.size() - 1), "body: needs"},
      {"flipped byte in the body", flip(548 + bodyLength / 2), "uninstall log body"},
      {"flipped byte in the checksum", flip(good.size() - 1), "uninstall log body"},
      {"more files than the body holds", store(520, 1000), "FilesCount"},
      {"more registry entries than the body holds", store(532, 0x40000000), "RegCount"},
      {"a file entry of unknown kind",
       [this](format::Bytes& b) {
         format::UninstallLog odd = log;
         odd.Files[3].Kind = 2;
         b = format::WriteUninstallLog(odd);
       },
       "Kind: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    boxes.clear();
    format::Bytes damaged = good;
    c.damage(damaged);
    WriteFileBytes(logPath, damaged);

    const TUninstallOutcome outcome = Run(false);
    EXPECT_EQ(outcome.Exit, TUninstallExit::Refused);
    // One message, no question: it names the log and the problem.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].Question);
    EXPECT_TRUE(boxes[0].Problem);
    EXPECT_NE(boxes[0].Text.find("卸载日志“" + logPath + "”已损坏"), std::string::npos) << boxes[0].Text;
    EXPECT_NE(boxes[0].Text.find(c.problem), std::string::npos) << boxes[0].Text;
    // Nothing at all removed.
    for (const format::TUNS_FILE_DATA& entry : log.Files) EXPECT_TRUE(Exists(entry.FileName)) << entry.FileName;
    EXPECT_TRUE(ValueExists(product, "InstallDir"));
    EXPECT_TRUE(ValueExists(product, "@"));
    EXPECT_TRUE(KeyExists(entryKey));
    EXPECT_TRUE(Exists(logPath));
    EXPECT_FALSE(programHandedOver);
  }
}

TEST_F(UninstallRun, RefusesAMissingLog) {
  const TUninstallOutcome outcome = Run(false);
  EXPECT_EQ(outcome.Exit, TUninstallExit::Refused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.find("无法读取卸载日志“" + logPath + "”"), std::string::npos) << boxes[0].Text;
  EXPECT_TRUE(Exists(app + "\\app.exe"));
  EXPECT_TRUE(KeyExists(entryKey));
}

// Another program holds a file open and lets nobody delete it: the file is reported and left, the
// rest goes, and the exit code says that something stayed.
TEST_F(UninstallRun, AFileInUseIsReportedAndLeft) {
  WriteLog(log);
  const std::string helper = root + "\\helper.exe";
  const std::string ready = root + "\\ready.txt";
  const std::string held = deep + "\\big.bin";
  WriteResource(L"HELPER", helper);
  std::wstring line = wintext::ToWide("helper hold \"" + held + "\" \"" + ready + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(wintext::ToWide(helper).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &started));
  UniqueHandle thread(started.hThread);
  UniqueHandle process(started.hProcess);
  for (int i = 0; i < 200 && !Exists(ready); ++i) Sleep(50);
  ASSERT_TRUE(Exists(ready));

  const TUninstallOutcome outcome = Run();
  TerminateProcess(process.Get(), 0);
  WaitForSingleObject(process.Get(), 10000);

  EXPECT_EQ(outcome.Exit, TUninstallExit::ItemsLeft);
  EXPECT_TRUE(Listed(outcome, held, TLeftReason::InUse)) << outcome.Message;
  EXPECT_TRUE(Exists(held));
  EXPECT_NE(outcome.Message.find(held + "（正在使用）"), std::string::npos) << outcome.Message;
  // Its folders stay with it; everything else is gone.
  EXPECT_TRUE(Listed(outcome, deep, TLeftReason::NotEmpty));
  EXPECT_FALSE(Exists(app + "\\app.exe"));
  EXPECT_FALSE(Exists(links + "\\示例.lnk"));
  EXPECT_FALSE(KeyExists(product));
  EXPECT_FALSE(KeyExists(entryKey));
  EXPECT_FALSE(Exists(logPath));
}

// The log's paths are taken as they are: a relative one could only be read against the
// uninstaller's current folder, a wildcard names many files; an item whose kind changed is not
// what the installer made.
TEST_F(UninstallRun, LeavesWhatTheLogNamesOddly) {
  WriteFileText(root + "\\relative.txt", "keep");
  WriteFileText(app + "\\a.txt", "a");
  MakeFolder(app + "\\nowafolder");
  WriteFileText(app + "\\nowafile", "x");
  log.Files.push_back({"relative.txt", kFile, 0});
  log.Files.push_back({app + "\\*.txt", kFile, 0});
  log.Files.push_back({app + "\\nowafolder", kFile, 0});
  log.Files.push_back({app + "\\nowafile", kFolder, 0});
  WriteLog(log);
  SetCurrentDirectoryW(wintext::ToWide(root).c_str());
  const TUninstallOutcome outcome = Run();
  SetCurrentDirectoryW(L"C:\\");

  EXPECT_EQ(outcome.Exit, TUninstallExit::ItemsLeft);
  EXPECT_TRUE(Listed(outcome, "relative.txt", TLeftReason::NotFullPath)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, app + "\\*.txt", TLeftReason::NotFullPath)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, app + "\\nowafolder", TLeftReason::WrongKind)) << outcome.Message;
  EXPECT_TRUE(Listed(outcome, app + "\\nowafile", TLeftReason::WrongKind)) << outcome.Message;
  EXPECT_EQ(ReadFileText(root + "\\relative.txt"), "keep");
  EXPECT_TRUE(Exists(app + "\\a.txt"));
  EXPECT_TRUE(Exists(app + "\\nowafolder"));
  EXPECT_TRUE(Exists(app + "\\nowafile"));
  EXPECT_FALSE(Exists(app + "\\app.exe"));
}

// An upgrade of the product killed part way left its undo record: the uninstaller undoes it before
// it reads its log (the log named the earlier version's files again), and leaves the steps on its
// own program file to itself: it runs from that file, which it removes at its end anyway.
TEST_F(UninstallRun, AKilledUpgradeIsUndoneFirstAndTheRunningProgramIsLeftToItself) {
  WriteLog(log);
  const std::string earlierLog = ReadFileText(logPath);
  const std::string killedKey = regRoot + "\\升级";
  // What the killed run did: app.exe replaced (its old file kept), the program replaced (kept as
  // well), a new file, a value, a new log naming only the new file.
  const std::string keptApp = app + "\\kv_undo_00000000000000a1.tmp";
  const std::string keptProgram = app + "\\kv_undo_00000000000000a2.tmp";
  ASSERT_TRUE(MoveFileW(wintext::ToWide(app + "\\app.exe").c_str(), wintext::ToWide(keptApp).c_str()));
  WriteFileText(app + "\\app.exe", "MZ app 2.0");
  ASSERT_TRUE(MoveFileW(wintext::ToWide(program).c_str(), wintext::ToWide(keptProgram).c_str()));
  WriteFileText(program, "MZ uninstaller 2.0");
  WriteFileText(app + "\\new.dll", "2.0");
  SetString(killedKey, "Version", "2.0");
  format::UninstallLog later = NewLog();
  later.Files = {{app + "\\new.dll", kFile, 0}};
  WriteLog(later);

  const auto entry = [](format::undo_kind::UndoKind kind) {
    format::TUndoEntry made;
    made.Kind = kind;
    return made;
  };
  std::vector<format::TUndoEntry> entries;
  format::TUndoEntry head = entry(format::undo_kind::kHead);
  head.UninstallKey = uninstallKey;
  head.PointerSize = sizeof(void*);
  entries.push_back(head);
  for (const auto& [path, kept] : {std::pair{app + "\\app.exe", keptApp}, std::pair{program, keptProgram}}) {
    format::TUndoEntry file = entry(format::undo_kind::kFile);
    file.Path = path;
    file.FileUndo = format::TFileUndo::RestoreBackup;
    file.Backup = kept;
    entries.push_back(file);
  }
  format::TUndoEntry created = entry(format::undo_kind::kFile);
  created.Path = app + "\\new.dll";
  created.FileUndo = format::TFileUndo::DeleteFile;
  entries.push_back(created);
  format::TUndoEntry value = entry(format::undo_kind::kValue);
  value.Root = "HKEY_CURRENT_USER";
  value.Subkey = killedKey.substr(killedKey.find('\\') + 1);
  value.Values = {{"Version", 0, {}}};
  entries.push_back(value);
  format::TUndoEntry logEntry = entry(format::undo_kind::kFile);
  logEntry.Path = logPath;
  logEntry.FileUndo = format::TFileUndo::RestoreBackup;
  logEntry.Backup = app + "\\kv_undo_00000000000000a3.tmp";
  entries.push_back(logEntry);
  WriteFileText(logEntry.Backup, earlierLog);
  format::Bytes record = format::UndoRecordMagic();
  for (const format::TUndoEntry& e : entries) {
    const format::Bytes bytes = format::WriteUndoEntry(e);
    record.insert(record.end(), bytes.begin(), bytes.end());
  }
  const std::string folder = win32::UndoRecordFolder();
  ASSERT_FALSE(folder.empty());
  CreateDirectoryW(wintext::ToWide(folder).c_str(), nullptr);
  const std::string recordPath = win32::UndoRecordPath(folder, uninstallKey);
  WriteFileBytes(recordPath, record);
  {
    // The program runs: its file cannot be replaced meanwhile.
    UniqueHandle running(CreateFileW(wintext::ToWide(program).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(running.Valid());
    const TUninstallOutcome outcome = Run();
    EXPECT_EQ(outcome.Exit, TUninstallExit::Done) << outcome.Message;
  }
  // The earlier version's log was put back and followed; the new file and the value went with the
  // rollback, the kept files with it.
  ExpectAllGone();
  EXPECT_FALSE(Exists(app + "\\new.dll"));
  EXPECT_FALSE(Exists(keptApp));
  EXPECT_FALSE(Exists(keptProgram));
  EXPECT_FALSE(Exists(recordPath));
  EXPECT_TRUE(StringValue(killedKey, "Version").empty());
}
