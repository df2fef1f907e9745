/*
 * Backs the install-step fixture with registry helpers, a file poll and a hook that sees program
 * starts. SetUp makes the engine, gives it an uninstall recorder when it has none, and installs
 * the hook, which appends each start to the fixture's list and then asks takeOver, if set. The
 * hook holds a pointer to the fixture, so TearDown clears it before the base class is torn down.
 * Names come in as GBK text and are widened for the Windows calls.
 */
#include "InstallActionsSupport.h"

#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace engine_test {

RawValue ReadRawValue(HKEY root, const std::string& subkey, const std::string& name) {
  RawValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, wintext::ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return value;
  const std::wstring valueName = wintext::ToWide(name);
  DWORD size = 0;
  // The first query only learns the size, the second fills the buffer. Exists turns true when both
  // succeed, so a missing key or value returns with Exists false.
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &value.Type, nullptr, &size) == ERROR_SUCCESS) {
    value.Bytes.assign(size, '\0');
    value.Exists = RegQueryValueExW(key, valueName.c_str(), nullptr, &value.Type,
                                    reinterpret_cast<BYTE*>(value.Bytes.data()), &size) == ERROR_SUCCESS;
    value.Bytes.resize(size);
  }
  RegCloseKey(key);
  return value;
}

bool KeyExists(HKEY root, const std::string& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, wintext::ToWide(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void DeleteKeyTree(HKEY root, const std::string& subkey) {
  RegDeleteTreeW(root, wintext::ToWide(subkey).c_str());
  RegDeleteKeyW(root, wintext::ToWide(subkey).c_str());
}

std::string RegSzBytes(const std::string& text) {
  std::wstring wide = wintext::ToWide(text);
  // size() leaves out the terminator, so one more wchar_t is counted: "ab" gives (2 + 1) * 2 = 6
  // bytes.
  return std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t));
}

bool WaitForFile(const std::string& path, DWORD milliseconds) {
  // The file is checked before the time, so a limit of 0 still looks once. A limit of 50 sleeps
  // three times and gives up at 60.
  for (DWORD waited = 0;; waited += 20) {
    if (FileExists(path)) return true;
    if (waited >= milliseconds) return false;
    Sleep(20);
  }
}

void InstallActionsTest::SetUp() {
  EngineTest::SetUp();
  NewEngine();
  if (!engine->FUnsLib) engine->FUnsLib = std::make_unique<TUnsLib>();
  unique = "IA-" + NewGuidName().substr(0, 8);
  SetProgramLaunchHook([this](const TProgramLaunch& launch, TLaunchResult&) {
    launches.push_back(launch);
    return takeOver && takeOver(launch);
  });
}

void InstallActionsTest::TearDown() {
  SetProgramLaunchHook(nullptr);
  EngineTest::TearDown();
}

std::string InstallActionsTest::PlaceMarker(const std::string& path) {
  HRSRC resource = FindResourceW(nullptr, L"MARKER", MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (resource == nullptr) throw std::runtime_error("the test program carries no MARKER resource");
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  ForceDirectories(ExtractFilePath(path));
  OutputFile file(path);
  file.Write(bytes, SizeofResource(nullptr, resource));
  return path;
}

std::string InstallActionsTest::MarkerRecord(const std::string& path) { return ReadFileText(path + ".ran"); }

}  // namespace engine_test
