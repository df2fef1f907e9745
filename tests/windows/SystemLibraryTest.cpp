// System DLLs come from the system folder only (common/win32/LoadedModule.h).
#include "win32/GbkWide.h"
#include "win32/LoadedModule.h"
#include "win32/ProgramStart.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Folder names compare without regard to ASCII case, as Windows compares them.
std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

std::string ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return Lower(wintext::ToGbk(std::wstring(path, length)));
}

TEST(SystemLibrary, LoadsFromTheSystemFolderAndGivesNothingForALibraryThatIsNotThere) {
  const std::string system = Lower(win32::SystemFolder());
  ASSERT_FALSE(system.empty());
  for (const wchar_t* name : {L"shell32.dll", L"msftedit.dll"}) {
    const LoadedModule module = win32::LoadSystemLibrary(name);
    ASSERT_TRUE(module) << wintext::ToGbk(name);
    const std::string path = ModulePath(module.Get());
    EXPECT_EQ(path.rfind(system + "\\", 0), 0u) << path;
  }
  const LoadedModule missing = win32::LoadSystemLibrary(L"no-such-library-here.dll");
  EXPECT_FALSE(missing);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
