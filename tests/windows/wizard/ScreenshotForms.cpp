// Shows one of setup's windows with sample settings until it is ended from outside, for
// scripts/screenshots. Not a test.
//
// usage: wizard_screens.exe loading | language | language-english | background | browse
//                           | welcome | agreement | readme | start-folder | components
//                           | install-folder | tasks | ready | progress | finish

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/InstallWizard.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "win32/GbkWide.h"
#include "wizard/BackgroundForm.h"
#include "wizard/LanguageForm.h"
#include "wizard/LoadingForm.h"
#include "wizard/PageClasses.h"
#include "wizard/SelectFolderForm.h"
#include "wizard/SelectInsFolderForm.h"
#include "wizard/SetupForm.h"
#include "wizard/StartInsForm.h"

namespace {

std::string WriteResourceFile(const wchar_t* name, const std::string& path) {
  HRSRC resource = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (resource == nullptr) return {};
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  OutputFile file(path);
  file.Write(data, SizeofResource(nullptr, resource));
  return path;
}

void WriteText(const std::string& path, const std::string& text) {
  OutputFile file(path);
  file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void AddSetting(TInstallWizard& engine, const std::string& section, const std::string& key, const std::string& value,
                std::uint8_t kind) {
  engine.FInfo->FInfoList.push_back({section, key, value, kind});
}

// The progress page half way through a run: instead of installing, it shows one report and then
// handles messages, as the run does between reports, until the program is ended from outside.
class TSampleProgressPage : public TfrmStartIns {
 public:
  void EnterPage() override {
    TfrmBasePage::EnterPage();
    ShowProgress("C:\\Program Files\\示例软件\\数据\\示例数据.dat", 3 * 1024 * 1024, 6 * 1024 * 1024);
    RunMessageLoop();
  }
};

std::string SampleAgreement() {
  std::string text = "示例软件最终用户许可协议\r\n\r\n";
  for (int n = 1; n <= 40; ++n) {
    text += "第 " + std::to_string(n) + " 条：使用本软件即表示您同意本协议的全部条款。\r\n";
  }
  return text;
}

// The install-folder page half way through its disk search: the notice shows with a path being
// searched, the buttons held, until the program is ended from outside.
class TSampleSearchPage : public TfrmSelectInsFolder {
 public:
  void EnterPage() override {
    TfrmSelectInsFolder::EnterPage();
    Timer1.SetEnabled(false);  // no real search of the disks
    Label4.SetVisible(true);
    SearchProgress("C:\\Program Files\\Common Files\\示例公司\\共享组件");
  }
};

// The wizard of a package that lists all ten pages, on the given row.
void ShowWizard(TInstallWizard& engine, const std::string& folder, int row) {
  const std::string pagePicture = WriteResourceFile(L"SAMPLE_PAGE", folder + "page.jpg");
  for (const char* page : {page_names::kWelcome, page_names::kAgreement, page_names::kReadme, page_names::kStartMenu, page_names::kComponents, page_names::kInstallFolder, page_names::kTasks,
                           page_names::kReady, page_names::kProgress, page_names::kFinish}) {
    AddSetting(engine, page, "", "", format::info_kind::kPageList);
  }
  // The picture fills the part left of the texts that start at x 168; the other pages' texts
  // start at the left edge, so they have none.
  AddSetting(engine, page_names::kWelcome, "图片", pagePicture, format::info_kind::kPage);
  AddSetting(engine, page_names::kFinish, "图片", pagePicture, format::info_kind::kPage);
  AddSetting(engine, "", "作者名称", "示例公司", format::info_kind::kGeneral);
  AddSetting(engine, "", "作者网站", "http://www.example.com/", format::info_kind::kGeneral);
  AddSetting(engine, page_names::kWelcome, "公司名称", "示例软件有限公司", format::info_kind::kPage);
  AddSetting(engine, page_names::kWelcome, "网址链接", "http://www.example.com/", format::info_kind::kPage);
  AddSetting(engine, page_names::kProgress, "显示安装图片", WriteResourceFile(L"SAMPLE_HINT", folder + "hint.png"), format::info_kind::kPage);
  const std::string agreement = folder + "licence.txt";
  WriteText(agreement, SampleAgreement());
  AddSetting(engine, page_names::kAgreement, "协议文件", agreement, format::info_kind::kPage);
  const std::string readme = folder + "readme.txt";
  WriteText(readme, "示例软件使用说明\r\n\r\n1. 运行“开始”菜单中的“示例软件”。\r\n2. 在“文件”菜单中打开数据文件。\r\n");
  AddSetting(engine, page_names::kReadme, "说明文件", readme, format::info_kind::kPage);
  AddSetting(engine, page_names::kStartMenu, "允许用户修改文件夹名称", "是", format::info_kind::kPage);
  AddSetting(engine, page_names::kStartMenu, "显示用户设置选项", "是", format::info_kind::kPage);
  AddSetting(engine, page_names::kInstallFolder, "允许用户修改安装路径", "是", format::info_kind::kPage);
  // A disk search for an earlier installation; the install-folder page is shown half way
  // through it (TSampleSearchPage).
  AddSetting(engine, page_names::kInstallFolder, "自动定位默认安装路径", ",,0,0,,1,示例软件.exe,0", format::info_kind::kPage);
  engine.FInfo->FComponentList = {
      {"数据库组件", "", "", "", "", "", "", 0, 48 * 1024 * 1024},
      {"报表打印组件", "", "", "", "", "", "", 0, 12 * 1024 * 1024},
      {"帮助文档", "", "", "", "", "", "", 0, 3 * 1024 * 1024},
  };
  engine.FParms.InstallDir = "C:\\Program Files\\示例软件";
  engine.FParms.StartMenuFolder = "示例软件";
  engine.FParms.StartMenuIcons = true;
  engine.FParms.DesktopIcon = true;
  engine.FParms.QuickLaunchIcon = true;
  engine.FParms.FilesSize = 25 * 1024 * 1024;
  // The finish actions, as the loader sets them from the section page_names::kFinish.
  engine.FParms.RunApp = true;
  engine.FParms.RunAppValue = "运行示例软件,C:\\Program Files\\示例软件\\app.exe";
  engine.FParms.SetHomePage = true;
  engine.FParms.HomePageValue = "将示例公司网站设为浏览器主页,http://www.example.com/";
  engine.FParms.OpenReadme = true;
  engine.FParms.ReadmeValue = "查看使用说明,C:\\Program Files\\示例软件\\说明.txt";

  TPageClassRegistration registration;
  RegisterPageClass("TfrmStartIns", [] { return std::make_unique<TSampleProgressPage>(); });
  RegisterPageClass("TfrmSelectInsFolder", [] { return std::make_unique<TSampleSearchPage>(); });
  TFrmSetup wizard;
  wizard.Show();  // shows the welcome row
  // Through every page before the one wanted, as Next would go, so each takes what the pages
  // before it set.
  for (int shown = TFrmSetup::kWelcomeRow + 1; shown <= row && shown < TFrmSetup::kProgressRow; ++shown) {
    wizard.ShowPage(shown);
  }
  if (row >= TFrmSetup::kProgressRow) wizard.ShowPage(row);
  RunMessageLoop();
}

// The browse dialog as the install-folder page opens it, on drive C:.
void ShowBrowseDialog() {
  TfrmSelectFolder dialog;
  dialog.SetKind(tfkFolder);
  dialog.SetRoot("C:\\");
  dialog.SetValue("C:\\Program Files\\示例软件");
  dialog.ShowModal();
}

const std::map<std::string, int>& WizardRows() {
  static const std::map<std::string, int> rows = {
      {"welcome", TFrmSetup::kWelcomeRow},           {"agreement", TFrmSetup::kAgreementRow},
      {"readme", TFrmSetup::kReadmeRow},             {"start-folder", TFrmSetup::kStartFolderRow},
      {"components", TFrmSetup::kComponentsRow},     {"install-folder", TFrmSetup::kInstallFolderRow},
      {"tasks", TFrmSetup::kTasksRow},               {"ready", TFrmSetup::kReadyRow},
      {"progress", TFrmSetup::kProgressRow},         {"finish", TFrmSetup::kFinishRow},
  };
  return rows;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  OleApartment ole;  // the PNG reader is a COM object; the document pages host controls as setup does
  const std::string which = wintext::ToGbk(commandLine);
  const std::string folder = GetTempDir() + "wizard-screens\\";
  ForceDirectories(folder);

  auto engine = std::make_unique<TInstallWizard>();
  SetEngine(engine.get());
  AddSetting(*engine, "", "产品名称", "示例软件", format::info_kind::kGeneral);
  AddSetting(*engine, "Compile", "多语言包", "中文简体,English", format::info_kind::kBuild);
  AddSetting(*engine, "", "背景图片", WriteResourceFile(L"BACKGROUND", folder + "背景图片.jpg"), format::info_kind::kGeneral);
  std::string pack = folder + "language.ini";
  WriteText(pack,
            "[Language]\r\n"
            "中文简体=CHS\r\n"
            "English=ENG\r\n"
            "[CHS]\r\n"
            "[ENG]\r\n"
            "052=Language\r\n"
            "053=Please choose the language of the setup wizard.\r\n"
            "058=&OK\r\n"
            "040=&Cancel\r\n");
  TCOMPILE_FILE_DATA packEntry;
  packEntry.FileType = format::file_type::kLanguagePack;
  packEntry.FileName = pack;
  engine->FInfo->FFileList.push_back(packEntry);

  try {
    if (which == "loading") {
      TfrmLoading form;
      form.Show();
      form.LoadProgress("", 40, 100);
      RunMessageLoop();
    } else if (which == "language" || which == "language-english") {
      TfrmLanguage dialog;
      if (which == "language-english") {
        dialog.cb_Language.SetItemIndex(1);
        dialog.cb_LanguageChange();
      }
      dialog.ShowModal();
    } else if (which == "background") {
      TfrmBackground form;
      form.Show();
      RunMessageLoop();
    } else if (which == "browse") {
      ShowBrowseDialog();
    } else if (WizardRows().count(which) != 0) {
      ShowWizard(*engine, folder, WizardRows().at(which));
    } else {
      return 2;
    }
  } catch (const std::exception&) {
    return 1;
  }
  SetEngine(nullptr);
  return 0;
}
