#include "Leftovers.h"

#include <windows.h>

#include "win32/Handles.h"
#include "win32/GbkWide.h"

namespace {

std::string SystemText(unsigned long error) {
  LocalMemory<LPWSTR> buffer;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<LPWSTR>(buffer.Receive()), 0, nullptr);
  std::wstring text = length != 0 && buffer.Get() != nullptr ? std::wstring(buffer.Get(), length) : std::wstring();
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.' ||
                           text.back() == L'\x3002')) {
    text.pop_back();
  }
  if (text.empty()) return "错误 " + std::to_string(error);
  return wintext::ToGbk(text) + "（错误 " + std::to_string(error) + "）";
}

}  // namespace

std::string ReasonText(const TLeftover& item) {
  switch (item.Reason) {
    case TLeftReason::InUse:
      return "正在使用";
    case TLeftReason::NotEmpty:
      return "其中还有其他内容";
    case TLeftReason::Link:
      return "它或它所在的文件夹是链接，卸载程序不跟随链接删除";
    case TLeftReason::WrongKind:
      return "类型与安装时不同";
    case TLeftReason::NotFullPath:
      return "不是完整路径";
    case TLeftReason::OtherInstallation:
      return "已属于另一次安装";
    case TLeftReason::Outside:
      return "不在本次安装的文件夹中，卸载程序不删除它";
    case TLeftReason::NotUnregistered:
      return "卸载程序没有运行它来撤销它的注册：" + item.Detail;
    case TLeftReason::OtherProgram:
      return "它启动的不是本次安装的程序";
    case TLeftReason::Failed:
      break;
  }
  return SystemText(item.Error);
}

std::string LeftoverLines(const std::vector<TLeftover>& items, std::size_t limit) {
  std::string lines;
  for (std::size_t i = 0; i < items.size() && i < limit; ++i) {
    lines += items[i].Item + "（" + ReasonText(items[i]) + "）\n";
  }
  if (items.size() > limit) lines += "……另有 " + std::to_string(items.size() - limit) + " 项\n";
  return lines;
}
