// The package's component programs: other installers and Windows Installer packages that run
// before or after the files are copied, each when the user selected it and a registry test says
// it is still missing.

#include <windows.h>

#include <vector>

#include "engine/InstallWizard.h"
#include "engine/ProgramLaunch.h"
#include "engine/RunLog.h"
#include "win32/Handles.h"
#include "text/CommaList.h"
#include "text/GbkText.h"
#include "settings/InstallPaths.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

bool IsSelected(const std::vector<std::string>& selection, const std::string& name) {
  for (const std::string& selected : selection) {
    if (gbk::EqualsIgnoreAsciiCase(selected, name)) return true;
  }
  return false;
}

}  // namespace

void TInstallWizard::RunComponents(std::uint8_t phase) {
  const std::vector<std::string> selection = ParseCommaList(FParms.Components);
  for (const TCOMPILE_COMPONENT_DATA& component : FInfo->FComponentList) {
    if (component.RunPhase != phase || !IsSelected(selection, component.Name) || !ComponentNeeded(component)) {
      continue;
    }
    NoteIrreversible("组件程序：" + component.Name);
    if (IsMsiPackage(component.FileName)) {
      ExecuteAndWait(SystemFolder() + "\\msiexec.exe", "/i \"" + component.FileName + "\"");
    } else {
      ExecuteAndWait(component.FileName, "");
    }
  }
}

bool TInstallWizard::ComponentNeeded(const TCOMPILE_COMPONENT_DATA& component) {
  if (component.CheckKey.empty()) return true;
  TStringList elements = SplitText(component.CheckKey, "\\");
  HKEY root = RootKeyByName(elements.empty() ? std::string() : elements[0]);
  const std::string subkey = TextAfter(component.CheckKey, "\\");
  UniqueRegKey key;
  if (RegOpenKeyExW(root, wintext::ToWide(subkey).c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return true;
  }
  return RegQueryValueExW(key.Get(), wintext::ToWide(component.CheckValue).c_str(), nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS;
}

void TInstallWizard::ExecuteAndWait(const std::string& program, const std::string& params) {
  // The parameters stay out of the log: a component's command line may carry a password.
  runlog::Step("program", program, "started", "运行组件程序：" + program);
  UniqueHandle process = ShellStartProgram(program, params, ExtractFilePath(program));
  if (!process.Valid()) {
    runlog::Step("program", program, "not-started", "未能启动：" + program);
    return;
  }
  if (!WaitForProgram(process.Get(), INFINITE)) {
    runlog::Step("program", program, "not-waited", "没有等到结束：" + program);
    return;
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Get(), &exitCode);
  runlog::Step("program", program, "ended", "已结束：" + program + "，退出代码 " + std::to_string(exitCode));
}
