#include "Leftovers.h"

#include <windows.h>

#include "win32/ErrorText.h"

namespace {

std::string SystemText(unsigned long error) {
  std::string text = win32::WindowsMessage(error);
  // The message ends a clause of ours: without its full stop, with its code after it.
  while (!text.empty() && text.back() == '.') text.pop_back();
  const std::string fullStop = "。";
  if (text.size() >= fullStop.size() && text.compare(text.size() - fullStop.size(), fullStop.size(), fullStop) == 0) {
    text.resize(text.size() - fullStop.size());
  }
  if (text.empty()) return "错误 " + std::to_string(error);
  return text + "（错误 " + std::to_string(error) + "）";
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
