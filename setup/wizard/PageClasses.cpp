#include "wizard/PageClasses.h"

#include <map>
#include <utility>

#include "wizard/AdditionForm.h"
#include "wizard/BasePageForm.h"
#include "wizard/ComponentForm.h"
#include "wizard/FinishInsForm.h"
#include "wizard/FirsForm.h"
#include "wizard/InsProtectForm.h"
#include "wizard/ReadyForm.h"
#include "wizard/SelectInsFolderForm.h"
#include "wizard/SoftDescriptionForm.h"
#include "wizard/StartFolderForm.h"
#include "wizard/StartInsForm.h"

namespace {

std::map<std::string, TPageFactory>& PageClassTable() {
  static std::map<std::string, TPageFactory> table;
  return table;
}

template <class Page>
void RegisterPage(const char* className) {
  RegisterPageClass(className, [] { return std::unique_ptr<TfrmBasePage>(std::make_unique<Page>()); });
}

}  // namespace

void RegisterPageClass(const std::string& className, TPageFactory factory) {
  PageClassTable()[className] = std::move(factory);
}

void RegisterPageClasses() {
  RegisterPage<TfrmFirst>("TfrmFirst");
  RegisterPage<TfrmProtect>("TfrmProtect");
  RegisterPage<TfrmSoftDescription>("TfrmSoftDescription");
  RegisterPage<TfrmStartFolder>("TfrmStartFolder");
  RegisterPage<TfrmComponent>("TfrmComponent");
  RegisterPage<TfrmSelectInsFolder>("TfrmSelectInsFolder");
  RegisterPage<TfrmAddition>("TfrmAddition");
  RegisterPage<TfrmReady>("TfrmReady");
  RegisterPage<TfrmStartIns>("TfrmStartIns");
  RegisterPage<TfrmFinishIns>("TfrmFinishIns");
}

void UnregisterPageClasses() { PageClassTable().clear(); }

std::unique_ptr<TfrmBasePage> CreatePage(const std::string& className) {
  auto found = PageClassTable().find(className);
  if (found == PageClassTable().end() || !found->second) return nullptr;
  std::unique_ptr<TfrmBasePage> page = found->second();
  if (page) page->InitPage();
  return page;
}
