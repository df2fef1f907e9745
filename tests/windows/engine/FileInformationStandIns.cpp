#include "FileInformationStandIns.h"

#include <string>

namespace engine_test {

DWORD refusalError = ERROR_NOT_SUPPORTED;
int renamesAsked = 0;

namespace {

FileInformationSetter realSetter = SetFileInformationFunction();

bool Refuse(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

BOOL WINAPI RefusesRename(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
  if (kind != FileRenameInfo) return realSetter(file, kind, info, size);
  ++renamesAsked;
  return Refuse(refusalError);
}

BOOL WINAPI RefusesBasicInfo(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
  if (kind == FileBasicInfo) return Refuse(ERROR_INVALID_PARAMETER);
  if (kind == FileRenameInfo) ++renamesAsked;
  return realSetter(file, kind, info, size);
}

BOOL WINAPI RefusesReadOnlyTarget(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
  if (kind == FileRenameInfo) {
    ++renamesAsked;
    const auto* rename = static_cast<const FILE_RENAME_INFO*>(info);
    const std::wstring target(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Refuse(ERROR_ACCESS_DENIED);
    }
  }
  return realSetter(file, kind, info, size);
}

BOOL WINAPI RefusesEveryRename(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size) {
  if (kind != FileRenameInfo) return realSetter(file, kind, info, size);
  ++renamesAsked;
  return Refuse(ERROR_ACCESS_DENIED);
}

SetterStandIns::SetterStandIns() { Use(realSetter); }
SetterStandIns::~SetterStandIns() { ReplaceSetFileInformationFunction(realSetter); }
FileInformationSetter SetterStandIns::Real() const { return realSetter; }

void SetterStandIns::Use(FileInformationSetter setter, DWORD refusal) {
  ReplaceSetFileInformationFunction(setter);
  refusalError = refusal;
  renamesAsked = 0;
}

}  // namespace engine_test
