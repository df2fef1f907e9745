#include "win32/RegistryRoots.h"

namespace win32 {
namespace {

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The root names are ASCII, so a byte that starts a GBK character (0x81 and above) can never
// match: comparing byte by byte cannot mistake part of a Chinese character for a letter.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view asciiName) {
  if (text.size() != asciiName.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (FoldAscii(text[i]) != FoldAscii(asciiName[i])) return false;
  }
  return true;
}

}  // namespace

HKEY RootKeyByName(std::string_view name) {
  static const struct {
    const char* Name;
    HKEY Key;
  } kRoots[] = {
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", HKEY_USERS},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  for (const auto& root : kRoots) {
    if (EqualsIgnoringAsciiCase(name, root.Name)) return root.Key;
  }
  return HKEY_CURRENT_USER;
}

}  // namespace win32
