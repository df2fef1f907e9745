// Where the package stream comes from: disc, resource or appended mode.
#include <windows.h>

#include "engine/CustomInstallWizard.h"
#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "format/PackageLayout.h"
#include "format/SignedProgram.h"
#include "text/TextRoutines.h"

namespace {

constexpr const wchar_t* kMediaName = L"MEDIA";
// A named resource type, not the numeric RT_RCDATA.
constexpr const wchar_t* kMediaType = L"RCDATA";

}  // namespace

bool TCustomInstallWizard::IsDiscMode() { return FileExists(ExeDir + format::kDiscPackageName); }

bool TCustomInstallWizard::IsDiscHandoverCopy() { return IsDiscMode() && FileExists(ExePath + ".bpt"); }

bool TCustomInstallWizard::IsResourceMode() {
  return FindResourceW(GetModuleHandleW(nullptr), kMediaName, kMediaType) != nullptr;
}

std::unique_ptr<format::ByteSource> TCustomInstallWizard::OpenMediaResource() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(self, kMediaName, kMediaType);
  HGLOBAL loaded = resource != nullptr ? LoadResource(self, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) throw SetupError("安装程序中找不到安装包资源“MEDIA”");
  // Resource memory stays mapped as long as the program runs.
  return std::make_unique<format::MemorySource>(
      format::ByteView(static_cast<const std::uint8_t*>(bytes), SizeofResource(self, resource)));
}

std::unique_ptr<format::ByteSource> TCustomInstallWizard::OpenPackageStream() {
  if (IsDiscMode()) return std::make_unique<FileSource>(ExeDir + format::kDiscPackageName);
  if (IsResourceMode()) return OpenMediaResource();
  return OpenAppendedPackage();
}

std::unique_ptr<format::ByteSource> TCustomInstallWizard::OpenAppendedPackage() {
  // A code-signed program ends with its certificate table; the package ends just before it.
  return format::AppendedPackageStream(std::make_unique<FileSource>(ExePath));
}

std::unique_ptr<format::ByteSource> TCustomInstallWizard::OpenVolume(std::uint32_t volume) {
  if (IsDiscMode()) return std::make_unique<FileSource>(DiscPath + format::VolumeFileName(volume));
  if (IsResourceMode()) return OpenMediaResource();
  return OpenAppendedPackage();
}

bool TCustomInstallWizard::LoadDiscPath() {
  std::string content;
  if (!FileExists(ExePath + ".bpt") || !ReadSmallFile(ExePath + ".bpt", content)) return false;
  std::string line = content.substr(0, content.find_first_of("\r\n"));
  if (!EndsWithBackslash(line)) line += '\\';
  DiscPath = line;
  return true;
}
