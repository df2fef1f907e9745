// Chinese literals here are GBK at run time (compiled with a GBK execution character set).
#include "settings/CompileInfo.h"

#include <gtest/gtest.h>

#include <map>

#include "format/FormatError.h"
#include "format/SettingsBlock.h"

namespace {

struct Setting {
  std::string Section, Key, Value;
  std::uint8_t Kind = 0;
};

// A settings store parsed from a block written by the format library, as the loader fills it.
class CompileInfoTest : public testing::Test {
 protected:
  void Load(const std::vector<Setting>& settings, std::vector<format::TCOMPILE_FILE_DATA> files = {},
            std::vector<format::TCOMPILE_COMPONENT_DATA> components = {}) {
    format::SettingsBlock block;
    for (const Setting& s : settings) block.Infos.push_back({s.Section, s.Key, s.Value, s.Kind});
    block.Files = std::move(files);
    block.Components = std::move(components);
    info.FData = format::WriteSettingsBlock(block);
    info.ParseData();
  }

  std::map<std::string, std::string> env = {
      {"PROGRAMFILES", "C:\\Program Files"}, {"WINDIR", "C:\\windows"}, {"SYSTEMDRIVE", "C:"}};
  TCompileInfo info{[this](const std::string& name) { return env.count(name) ? env[name] : std::string(); }};
};

TEST_F(CompileInfoTest, EmptySettingsReadAsEmptyOrFalse) {
  Load({});
  EXPECT_EQ(info.GetProductName(), "");
  EXPECT_FALSE(info.GetShowLoadProgress());
  EXPECT_FALSE(info.GetUninstallEnabled());
  EXPECT_EQ(info.GetDefaultLanguage(), "中文简体");
  EXPECT_FALSE(info.GetMultiLanguage());
  EXPECT_TRUE(info.GetPageNames().empty());
  EXPECT_EQ(info.GetDefaultInstallDir(), "");
  TCOMPILE_INSSEARCH_PARMS rule;
  info.GetInstallSearch(rule);
  EXPECT_EQ(rule.RegKey, "");
  EXPECT_FALSE(rule.SearchDisks);
}

TEST_F(CompileInfoTest, LookupIgnoresAsciiCaseOnlyAndTakesTheFirstEntry) {
  Load({{"", "产品名称", "甲"}, {"", "产品名称", "乙"}, {"compile", "卸载程序", "启用", 2},
        {"\xB1\x61", "k", "lower"}});
  EXPECT_EQ(info.GetProductName(), "甲");
  EXPECT_TRUE(info.GetUninstallEnabled());
  EXPECT_EQ(info.GetValue("COMPILE", "卸载程序"), "启用");
  // The second byte of a Chinese character is not a letter to fold.
  EXPECT_EQ(info.GetValue("\xB1\x41", "k"), "");
  info.SetValue("", "产品名称", "丙");
  EXPECT_EQ(info.FInfoList[0].Value, "丙");
  EXPECT_EQ(info.FInfoList[1].Value, "乙");
  info.SetValue("", "不存在", "x");
  EXPECT_EQ(info.FInfoList.size(), 4u);
}

TEST_F(CompileInfoTest, YesNoSettingsAreTrueOnlyForTheExactWord) {
  Load({{"", "显示加载进度", "是"}, {"", "完成后，重启操作系统", "是 "}, {"附加任务", "创建桌面快捷方式", "否", 1},
        {"Compile", "卸载程序", "启用 ", 2}});
  EXPECT_TRUE(info.GetShowLoadProgress());
  EXPECT_FALSE(info.GetRestartAfterInstall());
  EXPECT_FALSE(info.GetDesktopShortcut());
  EXPECT_FALSE(info.GetUninstallEnabled());
}

TEST_F(CompileInfoTest, DefaultInstallDirExpandsWholeMacroElements) {
  struct Case {
    std::string value, expected;
  } cases[] = {
      {"%programfiles%\\%产品名称%", "C:\\Program Files\\测试"},
      {"\\\\%SYSTEMDRIVE%\\\\App\\", "C:\\App"},
      {"%WINDIR%\\x", "C:\\windows\\x"},
      {"D:\\pre%WINDIR%\\x", "D:\\pre%WINDIR%\\x"},
      {"%UNKNOWN%\\x", "%UNKNOWN%\\x"},
  };
  for (const Case& c : cases) {
    Load({{"", "产品名称", "测试"}, {"安装文件夹", "默认安装路径", c.value, 1}});
    EXPECT_EQ(info.GetDefaultInstallDir(), c.expected) << c.value;
  }
  env.erase("PROGRAMFILES");
  Load({{"安装文件夹", "默认安装路径", "%PROGRAMFILES%\\App", 1}});
  EXPECT_EQ(info.GetDefaultInstallDir(), "\\App");
}

TEST_F(CompileInfoTest, ProductMacroRules) {
  Load({{"", "产品名称", "测试"},
        {"开始菜单文件夹", "默认文件夹名", "%产品名称%\\子", 1},
        {"Compile", "卸载程序名称", "卸载 %产品名称% %产品名称%", 2},
        {"Compile", "卸载程序快捷方式存放位置", "开始菜单\\%产品名称%", 2}});
  EXPECT_EQ(info.GetDefaultStartMenuFolder(), "%产品名称%\\子");
  EXPECT_EQ(info.GetUninstallName(), "卸载 测试 测试");
  EXPECT_EQ(info.GetUninstallShortcutFolder(), "开始菜单\\测试");
  Load({{"", "产品名称", "测试"}, {"开始菜单文件夹", "默认文件夹名", "%产品名称%", 1}});
  EXPECT_EQ(info.GetDefaultStartMenuFolder(), "测试");
}

TEST_F(CompileInfoTest, LanguageList) {
  struct Case {
    std::string value, language;
    bool multi;
  } cases[] = {
      {"中文简体,English", "中文简体", true},
      {"English", "English", false},
      {"", "中文简体", false},
      {"  ", "", false},
  };
  for (const Case& c : cases) {
    Load({{"Compile", "多语言包", c.value, 2}});
    EXPECT_EQ(info.GetDefaultLanguage(), c.language) << c.value;
    EXPECT_EQ(info.GetMultiLanguage(), c.multi) << c.value;
  }
}

TEST_F(CompileInfoTest, ActionTargetIsTheSecondItem) {
  EXPECT_EQ(TCompileInfo::GetActionTarget("运行,C:\\App\\app.exe"), "C:\\App\\app.exe");
  EXPECT_EQ(TCompileInfo::GetActionTarget("运行,\"C:\\Program Files\\a.exe\""), "C:\\Program Files\\a.exe");
  EXPECT_EQ(TCompileInfo::GetActionTarget("only"), "");
}

TEST_F(CompileInfoTest, InstallSearchRule) {
  Load({{"安装文件夹", "自动定位默认安装路径",
         "HKEY_LOCAL_MACHINE\\Software\\App,Path,1,false,\"没有找到, 请选择\",TRUE,\"a.exe,b.exe\",0", 1}});
  TCOMPILE_INSSEARCH_PARMS rule;
  info.GetInstallSearch(rule);
  EXPECT_EQ(rule.RegKey, "HKEY_LOCAL_MACHINE\\Software\\App");
  EXPECT_EQ(rule.RegValue, "Path");
  EXPECT_TRUE(rule.NotifyIfMissing);
  EXPECT_FALSE(rule.AbortIfMissing);
  EXPECT_EQ(rule.Message, "没有找到, 请选择");
  EXPECT_TRUE(rule.SearchDisks);
  EXPECT_EQ(rule.FileNames, "a.exe,b.exe");
  EXPECT_FALSE(rule.SearchSetupDirFirst);

  Load({{"安装文件夹", "自动定位默认安装路径", "k,v,,,m,,f,", 1}});
  TCOMPILE_INSSEARCH_PARMS empties;
  info.GetInstallSearch(empties);
  EXPECT_FALSE(empties.NotifyIfMissing);
  EXPECT_FALSE(empties.SearchSetupDirFirst);

  Load({{"安装文件夹", "自动定位默认安装路径", "k,v,maybe,0,m,0,f,0", 1}});
  TCOMPILE_INSSEARCH_PARMS bad;
  EXPECT_THROW(info.GetInstallSearch(bad), SettingsError);
  // A message with a blank, not quoted, slides into a flag's place: the error names the place,
  // never the text (it is shown and logged).
  Load({{"安装文件夹", "自动定位默认安装路径", "k,v,1,0,密码 SECRET,0,f,0", 1}});
  try {
    info.GetInstallSearch(bad);
    ADD_FAILURE() << "accepted";
  } catch (const SettingsError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("第 6 项"), std::string::npos) << message;
    EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
  }
}

TEST_F(CompileInfoTest, SizesPagesComponentsAndLanguageFile) {
  std::vector<format::TCOMPILE_FILE_DATA> files(5);
  files[0].FileType = 0, files[0].FileSize = 100;
  files[1].FileType = 1, files[1].FileSize = -1;
  files[2].FileType = 2, files[2].FileSize = 7;
  files[3].FileType = 4, files[3].FileSize = 3, files[3].FileName = "C:\\build\\Language.ini";
  files[4].FileType = 0, files[4].FileSize = 5000000000;
  std::vector<format::TCOMPILE_COMPONENT_DATA> components(2);
  components[0].Name = "运行库";
  components[0].FileName = "C:\\x\\a.msi";
  components[1].Name = "Net Framework";
  components[1].FileName = "C:\\x\\a.msi";
  Load({{"欢迎页面", "", "", 3}, {"欢迎页面", "图片", "a.jpg", 1}, {"安装结束", "", "", 3}}, files, components);
  EXPECT_EQ(info.GetFilesSize(), 5000000100);
  EXPECT_EQ(info.GetSupportFilesSize(), 10);
  EXPECT_EQ(info.GetLanguageFile(), "C:\\build\\Language.ini");
  EXPECT_EQ(info.GetPageNames(), (std::vector<std::string>{"欢迎页面", "安装结束"}));
  EXPECT_EQ(info.GetComponentNames(), "运行库,\"Net Framework\"");
  info.ReplaceComponentFile("C:\\X\\a.msi", "T:\\a.msi");
  EXPECT_EQ(info.FComponentList[0].FileName, "C:\\x\\a.msi");
  info.ReplaceComponentFile("C:\\x\\a.msi", "T:\\a.msi");
  EXPECT_EQ(info.FComponentList[0].FileName, "T:\\a.msi");
  EXPECT_EQ(info.FComponentList[1].FileName, "C:\\x\\a.msi");
}

TEST_F(CompileInfoTest, DamagedBlockIsRejected) {
  info.FData = {1, 2, 3};
  EXPECT_THROW(info.ParseData(), format::FormatError);
  EXPECT_TRUE(info.FInfoList.empty());
}

}  // namespace
