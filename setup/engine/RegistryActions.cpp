// Registry values of the package, the machine's Run key, COM registration, registry scripts, and
// the two shell actions of the finish step.

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <vector>

#include "engine/InstallWizard.h"
#include "engine/ProgramLaunch.h"
#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "engine/WorkFolder.h"
#include "settings/InstallPaths.h"
#include "settings/RegistryScript.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"
#include "win32/ServerRegistration.h"

namespace {

constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kBrowserMainKey = "SoftWare\\MicroSoft\\Internet Explorer\\Main";

// The registry editor has read a script long before this; the limit only keeps a hung editor from
// holding the installation for ever.
constexpr DWORD kRegistryEditorLimitMs = 120000;
// An unregistration runs before its file is replaced or overwritten: the server must have let go
// of the file by then, or the copy finds it still loaded. A registration is waited for as well:
// its file is held until the registration program has loaded it, so that no other file can take
// its name meanwhile. The limit keeps a server that never ends from holding the installation for
// ever.
constexpr DWORD kRegistrationLimitMs = win32::kServerRegistrationLimitMs;


std::string EnvironmentValue(const char* name) {
  std::wstring wideName = wintext::ToWide(name);
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::string();
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length == 0 || length >= size) return std::string();
  value.resize(length);
  return GbkPathFromWindows(value);
}

// Opens the key for writing values, creating it (and its parents) when missing.
bool CreateKeyForWriting(HKEY root, const std::string& subkey, UniqueRegKey& key) {
  return RegCreateKeyExW(root, wintext::ToWide(subkey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                         nullptr) == ERROR_SUCCESS;
}

LSTATUS SetValue(HKEY key, const std::string& name, DWORD type, const BYTE* data, std::size_t size) {
  return RegSetValueExW(key, wintext::ToWide(name).c_str(), 0, type, data, static_cast<DWORD>(size));
}

LSTATUS SetString(HKEY key, const std::string& name, const std::string& value) {
  std::wstring data = wintext::ToWide(value);
  return SetValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), (data.size() + 1) * sizeof(wchar_t));
}

void ThrowIfRefused(LSTATUS status, const std::string& keyPath, const std::string& valueName) {
  if (status == ERROR_SUCCESS) return;
  throw SetupError("无法写入注册表值“" + keyPath + "”中的“" + valueName + "”：" +
                   SystemErrorText(static_cast<DWORD>(status)));
}

// A path that Windows will run as a command line: quoted when it holds a blank, so that no shorter
// prefix of it ("C:\Program" for "C:\Program Files\...") can be run instead.
std::string CommandPath(const std::string& path) {
  return path.find(' ') != std::string::npos ? "\"" + path + "\"" : path;
}

}  // namespace

void TInstallWizard::WriteRegValue(TCOMPILE_REG_DATA& record) {
  // Display root, root key name, subkey path.
  TStringList elements = SplitText(record.KeyPath, "\\");
  HKEY root = RootKeyByName(elements.size() > 1 ? elements[1] : std::string());
  // Empty pieces (two backslashes in a row, a trailing one) are dropped, as the uninstaller reads
  // the logged path: it must remove values from the very key they were written to.
  const std::string subkey = JoinPathList(SplitText(TextAfter(TextAfter(record.KeyPath, "\\"), "\\"), "\\"));

  // The root as the key path names it: the undo record opens it by that name again.
  const std::string rootName = elements.size() > 1 ? elements[1] : std::string();
  if (FUndo) FUndo->KeyWillBeCreated(rootName, subkey);
  UniqueRegKey key;
  if (!CreateKeyForWriting(root, subkey, key)) return;
  if (record.ValueName.empty()) return;

  switch (record.ValueType) {
    case format::value_type::kString: {
      const std::string systemRoot = EnvironmentValue("SYSTEMROOT");
      record.ValueName = ExpandRegText(record.ValueName, FParms.InstallDir, systemRoot);
      record.ValueData = ExpandRegText(record.ValueData, FParms.InstallDir, systemRoot);
      const std::string name = record.ValueName == "@" ? std::string() : record.ValueName;
      if (FUndo) FUndo->ValueWillChange(rootName, subkey, name);
      ThrowIfRefused(SetString(key.Get(), name, record.ValueData), record.KeyPath, record.ValueName);
      break;
    }
    case format::value_type::kDword: {
      if (FUndo) FUndo->ValueWillChange(rootName, subkey, record.ValueName);
      const DWORD value = static_cast<DWORD>(HexToInt64(record.ValueData) & 0xFFFFFFFFu);
      ThrowIfRefused(
          SetValue(key.Get(), record.ValueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
          record.KeyPath, record.ValueName);
      break;
    }
    case format::value_type::kBinary: {
      if (FUndo) FUndo->ValueWillChange(rootName, subkey, record.ValueName);
      const std::vector<std::uint8_t> bytes = HexToBytes(record.ValueData);
      ThrowIfRefused(SetValue(key.Get(), record.ValueName, REG_BINARY, bytes.data(), bytes.size()), record.KeyPath,
                     record.ValueName);
      break;
    }
    default:
      break;
  }
}

void TInstallWizard::AddAutoRun(const std::string& path) {
  UniqueRegKey key;
  if (!CreateKeyForWriting(HKEY_LOCAL_MACHINE, kRunKey, key)) return;
  const std::string name = ExtractFileName(path);
  ThrowIfRefused(SetString(key.Get(), name, CommandPath(path)), std::string("HKEY_LOCAL_MACHINE\\") + kRunKey, name);
}

void TInstallWizard::NoteAutoRunChange(const std::string& path) {
  if (!FUndo) return;
  FUndo->KeyWillBeCreated("HKEY_LOCAL_MACHINE", kRunKey);
  FUndo->ValueWillChange("HKEY_LOCAL_MACHINE", kRunKey, ExtractFileName(path));
}

void TInstallWizard::RegisterServer(const std::string& path, bool doRegister) {
  UniqueHandle server = StartProgram(win32::RegistrationProgram(), win32::ComServerCommandLine(path, doRegister));
  if (server.Valid()) WaitForProgram(server.Get(), kRegistrationLimitMs);
}

void TInstallWizard::RegisterExeServer(const std::string& path, bool doRegister) {
  // The command line keeps the path unquoted as the servers expect it; naming the program
  // separately keeps Windows from reading a shorter path out of it.
  // A program's file is its image once the program has started: it is not waited for when
  // registering.
  UniqueHandle server = StartProgram(path, win32::SelfRegisteringServerCommandLine(path, doRegister));
  if (!doRegister && server.Valid()) WaitForProgram(server.Get(), kRegistrationLimitMs);
}

void TInstallWizard::ImportRegFile(const std::string& path) {
  // An ANSI script is imported through a Unicode copy in the work folder, so that its GBK names
  // arrive right whatever the system's code page; any other script goes to the editor as it is.
  std::string script = path;
  std::string content;
  if (ReadSmallFile(path, content) && regscript::IsAnsiScript(content)) {
    const std::string copy = GetWorkDir() + NewGuidName() + ".reg";
    const std::string unicode = regscript::ToUnicodeScript(content, [](std::string_view gbk) {
      const std::wstring wide = wintext::ToWide(gbk);
      return std::u16string(wide.begin(), wide.end());
    });
    WriteFileReplacing(copy, format::ByteView(reinterpret_cast<const std::uint8_t*>(unicode.data()), unicode.size()));
    script = copy;
  }
  UniqueHandle editor = StartProgram(WindowsFolder() + "\\regedit.exe", "Regedit /s \"" + script + "\"");
  // The caller deletes the script next: it must not go before the editor has read it. The same
  // holds for the copy; one that outlives a hung editor goes with the work folder at the end.
  const bool editorDone = editor.Valid() && WaitForProgram(editor.Get(), kRegistryEditorLimitMs);
  if (script != path && (editorDone || !editor.Valid())) DeleteFileGbk(script);
}

void TInstallWizard::WriteStartPage(const std::string& address) {
  try {
    UniqueRegKey key;
    if (!CreateKeyForWriting(HKEY_CURRENT_USER, kBrowserMainKey, key)) return;
    SetString(key.Get(), "Start Page", address);
  } catch (...) {
    // Setting the start page is a courtesy; nothing about it may disturb the finish.
  }
}

void TInstallWizard::ShellOpen(const std::string& path) {
  LaunchProgram({path, "", ExtractFilePath(path), TLaunchWay::ShellOpen});
}
