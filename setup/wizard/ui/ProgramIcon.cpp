#include "wizard/ui/ProgramIcon.h"

namespace ui {
namespace {

struct TIconRequest {
  int Size;
  UINT Flags;
  HICON Icon = nullptr;
};

BOOL CALLBACK LoadFirstGroup(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR request) {
  auto* wanted = reinterpret_cast<TIconRequest*>(request);
  wanted->Icon = static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, wanted->Size, wanted->Size, wanted->Flags));
  return FALSE;
}

HICON LoadProgramIcon(int size, UINT flags) {
  TIconRequest request{size, flags};
  EnumResourceNamesW(GetModuleHandleW(nullptr), RT_GROUP_ICON, LoadFirstGroup, reinterpret_cast<LONG_PTR>(&request));
  return request.Icon;
}

}  // namespace

UniqueIcon ProgramIcon(int size) { return UniqueIcon(LoadProgramIcon(size, LR_DEFAULTCOLOR)); }

HICON SharedProgramIcon(int size) { return LoadProgramIcon(size, LR_SHARED); }

}  // namespace ui
