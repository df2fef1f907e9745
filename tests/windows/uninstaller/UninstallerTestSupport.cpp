#include "UninstallerTestSupport.h"

#include "win32/Handles.h"
#include "RegistryRemoval.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace uninstaller_test {

namespace {

const char* const kProduct = "测试软件";

// Splits "HKEY_...\subkey" into its root and subkey.
HKEY Root(const std::string& key, std::wstring& subkey) {
  const std::string rootName = key.substr(0, key.find('\\'));
  subkey = wintext::ToWide(TextAfter(key, "\\"));
  return rootName == "HKEY_LOCAL_MACHINE" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

void SetValue(const std::string& key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  std::wstring subkey;
  HKEY root = Root(key, subkey);
  UniqueRegKey opened;
  ASSERT_EQ(RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.Receive(), nullptr),
            ERROR_SUCCESS)
      << key;
  const std::wstring wideName = name == "@" ? std::wstring() : wintext::ToWide(name);
  ASSERT_EQ(RegSetValueExW(opened.Get(), wideName.c_str(), 0, type, data, size), ERROR_SUCCESS) << key << name;
}

// Deletes a folder tree left by an earlier run of the same test, never entering a link.
void DeleteFolderTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
          (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
      } else {
        DeleteFolderTree(path);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string ReadFileText(const std::string& path) {
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.Valid()) return std::string();
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

void WriteFileBytes(const std::string& path, const format::Bytes& bytes) {
  UniqueHandle file(CreateFileW(wintext::ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.Valid()) << path;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

void WriteFileText(const std::string& path, const std::string& text, DWORD attributes) {
  WriteFileBytes(path, format::Bytes(text.begin(), text.end()));
  SetFileAttributesW(wintext::ToWide(path).c_str(), attributes);
}

void MakeFolder(const std::string& path) {
  std::string level;
  for (const std::string& piece : SplitText(path, "\\")) {
    level += (level.empty() ? "" : "\\") + piece;
    if (level.size() > 2) CreateDirectoryW(wintext::ToWide(level).c_str(), nullptr);
  }
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(wintext::ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetString(const std::string& key, const std::string& name, const std::string& value) {
  const std::wstring data = wintext::ToWide(value);
  SetValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void SetDword(const std::string& key, const std::string& name, DWORD value) {
  SetValue(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetBinary(const std::string& key, const std::string& name, const format::Bytes& value) {
  SetValue(key, name, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
}

void MakeKey(const std::string& key) {
  std::wstring subkey;
  HKEY root = Root(key, subkey);
  UniqueRegKey opened;
  ASSERT_EQ(RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_READ, nullptr, opened.Receive(), nullptr),
            ERROR_SUCCESS);
}

bool KeyExists(const std::string& key) {
  std::wstring subkey;
  HKEY root = Root(key, subkey);
  UniqueRegKey opened;
  return RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, opened.Receive()) == ERROR_SUCCESS;
}

bool ValueExists(const std::string& key, const std::string& name) {
  std::wstring subkey;
  HKEY root = Root(key, subkey);
  UniqueRegKey opened;
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return false;
  const std::wstring wideName = name == "@" ? std::wstring() : wintext::ToWide(name);
  return RegQueryValueExW(opened.Get(), wideName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::string StringValue(const std::string& key, const std::string& name) {
  std::wstring subkey;
  HKEY root = Root(key, subkey);
  UniqueRegKey opened;
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return std::string();
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  const std::wstring wideName = name == "@" ? std::wstring() : wintext::ToWide(name);
  if (RegQueryValueExW(opened.Get(), wideName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS) {
    return std::string();
  }
  return wintext::ToGbk(data);
}

void DeleteTree(const std::string& key) {
  std::wstring subkey;
  HKEY root = Root(key, subkey);
  RegDeleteTreeW(root, subkey.c_str());
  RegDeleteKeyW(root, subkey.c_str());
}

void WriteResource(const wchar_t* name, const std::string& path) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(self, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  ASSERT_NE(resource, nullptr);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, resource)));
  WriteFileBytes(path, format::Bytes(bytes, bytes + SizeofResource(self, resource)));
}

std::string ReadRecord(const std::string& path) {
  const std::string raw = ReadFileText(path);
  std::wstring wide(raw.size() / 2, L'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(raw[2 * i]) |
                                   (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  }
  return wintext::ToGbk(wide);
}

void UninstallTest::SetUp() {
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  root = "C:\\卸载测试\\" + name;
  regRoot = "HKEY_CURRENT_USER\\Software\\卸载测试\\" + name;
  app = root + "\\App";
  program = app + "\\卸载 测试软件.exe";
  logPath = app + "\\卸载 测试软件.log";
  uninstallKey = "卸载测试-" + name;
  entryKey = std::string("HKEY_LOCAL_MACHINE\\") + kUninstallList + uninstallKey;
  DeleteFolderTree(wintext::ToWide(root));
  DeleteTree(regRoot);
  DeleteTree(entryKey);
  boxes.clear();
  programHandedOver = false;
  programFolders.clear();
  shellFolders = {root + "\\Links"};
  MakeFolder(app);
  WriteFileText(program, "MZ placeholder");
}

void UninstallTest::TearDown() {
  if (HasFailure()) return;  // left for a look
  DeleteFolderTree(wintext::ToWide(root));
  DeleteTree(regRoot);
  DeleteTree(entryKey);
}

format::UninstallLog UninstallTest::NewLog() const {
  format::UninstallLog log;
  log.Head.ProductName = kProduct;
  log.Head.UninstallKey = uninstallKey;
  return log;
}

void UninstallTest::WriteLog(const format::UninstallLog& log) { WriteFileBytes(logPath, format::WriteUninstallLog(log)); }

void UninstallTest::WriteUninstallEntry() {
  SetString(entryKey, "DisplayName", std::string(kProduct) + "1.0");
  SetString(entryKey, "UninstallString", "\"" + program + "\"");
  SetString(entryKey, "Install Dir", app);
}

TUninstallOutcome UninstallTest::Run(bool silent) {
  TUninstallRequest request;
  request.Program = program;
  request.Silent = silent;
  request.ShellFolders = [this] {
    ++shellFolderLookups;
    return shellFolders;
  };
  request.RemoveProgram = [this](const std::string& handed, const std::vector<std::string>& folders) {
    EXPECT_EQ(handed, program);
    programHandedOver = true;
    programFolders = folders;
  };
  TUserInterface ui;
  ui.Ask = [this](const std::string& question, const std::string& caption) {
    boxes.push_back({question, caption, true, false});
    return answer;
  };
  ui.Tell = [this](const std::string& message, const std::string& caption, bool problem) {
    boxes.push_back({message, caption, false, problem});
  };
  return RunUninstall(request, ui);
}

}  // namespace uninstaller_test
