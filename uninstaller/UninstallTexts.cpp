#include "UninstallTexts.h"

#include <utility>

#include "text/CommaList.h"
#include "text/LanguageTexts.h"
#include "text/TextRoutines.h"

TUninstallTexts::TUninstallTexts(const std::string& langTexts, std::string productName)
    : lines_(langTexts.empty() ? std::vector<std::string>() : ParseCommaList(langTexts)),
      productName_(std::move(productName)) {}

std::string TUninstallTexts::Text(const char* code, const char* builtIn) const {
  // A message box with an empty question or message would say nothing: an empty text in the log
  // counts as none.
  bool found = false;
  std::string text = LookupText(lines_, code, found);
  if (text.empty()) text = builtIn;
  return ReplaceText(text, "%s", productName_);
}

std::string TUninstallTexts::Question() const {
  return Text("068", "您确实要从电脑中完全移除“%s”及其所有组件吗？");
}

std::string TUninstallTexts::Done() const { return Text("069", "“%s”已成功地从您的电脑中移除。"); }

std::string TUninstallTexts::ItemsStayed() const {
  return Text("070", "“%s”已从您的电脑中移除，但下列项目未能删除，您可以手动删除它们：");
}

std::string TUninstallTexts::Caption() const { return Text("071", "“%s”卸载程序"); }

std::string PlainCaption() { return "卸载程序"; }
