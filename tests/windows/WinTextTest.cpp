// GBK names through the wide Windows API, checked against Wine's real file system and registry.
#include "platform/FormatSize.h"
#include "win32/GbkWide.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// "安装测试" (install test) and "中文" (Chinese) in GBK bytes.
const std::string kInstallTest = "\xB0\xB2\xD7\xB0\xB2\xE2\xCA\xD4";
const std::string kChinese = "\xD6\xD0\xCE\xC4";

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, length);
}

TEST(WinText, ConvertsWithCodePage936WhateverTheAnsiCodePage) {
  EXPECT_EQ(wintext::ToWide(kChinese), L"\x4E2D\x6587");
  EXPECT_EQ(wintext::ToGbk(L"\x4E2D\x6587"), kChinese);
  // A GBK character whose second byte is the backslash stays one character.
  EXPECT_EQ(wintext::ToWide("\x95\x5C").size(), 1u);
  EXPECT_EQ(wintext::ToGbk(wintext::ToWide("a\\" + kInstallTest)), "a\\" + kInstallTest);
}

TEST(WinText, ExactConversionRefusesCharactersGbkCannotHold) {
  struct Case {
    std::wstring wide;
    bool exact;
    std::string gbk;
  } cases[] = {
      {L"", true, ""},
      {L"C:\\\x4E2D\x6587", true, "C:\\" + kChinese},
      {L"caf\xE9", true, "caf\xA8\xA6"},  // GBK holds the é of pinyin
      {L"C:\\Fran\xE7ois", false, ""},    // no ç: neither "?" nor a look-alike "c" will do
      {L"\xD55C\xAE00", false, ""},       // Hangul
  };
  for (const Case& c : cases) {
    std::string gbk = "unchanged";
    EXPECT_EQ(wintext::ToGbkExact(c.wide, gbk), c.exact);
    EXPECT_EQ(gbk, c.exact ? c.gbk : "unchanged");
  }
}

TEST(WinText, FileWithChineseNameIsWrittenAndFoundByThatName) {
  const std::wstring folder = TempFolder();
  const std::wstring path = folder + wintext::ToWide(kInstallTest + ".txt");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, kChinese.data(), static_cast<DWORD>(kChinese.size()), &written, nullptr));
  CloseHandle(file);

  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*.txt").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  bool seen = false;
  do {
    seen = seen || wintext::ToGbk(found.cFileName) == kInstallTest + ".txt";
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(WinText, RegistryValueWithChineseNameAndDataReadsBack) {
  const std::wstring keyPath = L"Software\\SetupRuntimeTests\\" + wintext::ToWide(kInstallTest);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::wstring name = wintext::ToWide(kChinese);
  const std::wstring data = wintext::ToWide(kInstallTest);
  ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);

  wchar_t buffer[64] = {};
  DWORD size = sizeof(buffer);
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(wintext::ToGbk(buffer), kInstallTest);
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\SetupRuntimeTests"), ERROR_SUCCESS);
}

TEST(FormatSize, UsesTheUsersDecimalSeparator) {
  wchar_t separator[8] = {};
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8), 0);
  EXPECT_EQ(FormatSize(1536), "1" + wintext::ToGbk(separator) + "50KB");
  EXPECT_EQ(FormatSize(1024), "1024" + wintext::ToGbk(separator) + "00Byte");
}

}  // namespace
