// Shortcuts: the three places and their choices, sub-folders, replaced links, the link's fields
// read back through the shell, Internet shortcut bytes, and what the uninstall log receives.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "InstallActionsSupport.h"
#include "engine/SetupError.h"
#include "engine/WinFiles.h"
#include "win32/Handles.h"
#include "win32/ComObjects.h"
#include "engine/ShellLinks.h"
#include "win32/GbkWide.h"

// Found by argument lookup, so beside the type.
namespace format {
static bool operator==(const TUNS_FILE_DATA& a, const TUNS_FILE_DATA& b) {
  return a.FileName == b.FileName && a.Kind == b.Kind && a.Flags == b.Flags;
}
[[maybe_unused]] static void PrintTo(const TUNS_FILE_DATA& entry, std::ostream* out) {
  *out << "{" << testing::PrintToString(entry.FileName) << ", kind " << int(entry.Kind) << ", flags " << entry.Flags
       << "}";
}
}  // namespace format

namespace engine_test {
namespace {

std::string ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::string();
  return wintext::ToGbk(path);
}

// What a .lnk file holds, read through the shell's own link object.
struct LinkFields {
  bool Loaded = false;
  std::string Target, Arguments, Description, WorkingFolder, IconFile;
  int IconIndex = -1;
  int ShowCommand = 0;
};

LinkFields ReadLink(const std::string& path) {
  ComApartment apartment;
  LinkFields fields;
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> persist;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid())) ||
      FAILED(persist->Load(wintext::ToWide(path).c_str(), STGM_READ))) {
    return fields;
  }
  fields.Loaded = true;
  wchar_t text[1024];
  if (SUCCEEDED(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH))) fields.Target = wintext::ToGbk(text);
  if (SUCCEEDED(link->GetArguments(text, 1024))) fields.Arguments = wintext::ToGbk(text);
  if (SUCCEEDED(link->GetDescription(text, 1024))) fields.Description = wintext::ToGbk(text);
  if (SUCCEEDED(link->GetWorkingDirectory(text, 1024))) fields.WorkingFolder = wintext::ToGbk(text);
  if (SUCCEEDED(link->GetIconLocation(text, 1024, &fields.IconIndex))) fields.IconFile = wintext::ToGbk(text);
  link->GetShowCmd(&fields.ShowCommand);
  return fields;
}

TCOMPILE_SHOTCUT_DATA Shortcut(const std::string& location, const std::string& name, const std::string& target,
                               std::uint8_t kind = 0) {
  TCOMPILE_SHOTCUT_DATA shortcut;
  shortcut.Location = location;
  shortcut.Name = name;
  shortcut.Target = target;
  shortcut.Kind = kind;
  return shortcut;
}

format::TUNS_FILE_DATA FileEntry(const std::string& path) { return {path, format::uns_kind::kFile, 0}; }
format::TUNS_FILE_DATA FolderEntry(const std::string& path) { return {path, format::uns_kind::kFolder, 0}; }

class Shortcuts : public InstallActionsTest {
 protected:
  void SetUp() override {
    InstallActionsTest::SetUp();
    target = folder + "程序\\应用.exe";
    engine->FParms.StartMenuIcons = engine->FParms.DesktopIcon = engine->FParms.QuickLaunchIcon = true;
  }
  void TearDown() override {
    // The places are shared by every test of this program, and ctest runs them side by side: take
    // away what this test made under its own names, and leave shared folders (quick launch) be.
    for (auto entry = Logged().rbegin(); entry != Logged().rend(); ++entry) {
      if (entry->Kind == format::uns_kind::kFile) {
        DeleteFileGbk(entry->FileName);
      } else if (entry->FileName.find(unique) != std::string::npos) {
        RemoveDirectoryW(wintext::ToWide(entry->FileName).c_str());
      }
    }
    InstallActionsTest::TearDown();
  }

  std::string target;
};

// Each place gets its shortcut only while its choice is set; nothing else is made or logged then.
TEST_F(Shortcuts, EachPlaceOnlyWhenItsChoiceIsSet) {
  struct Place {
    const char* Word;
    bool TINSTALL_PROCESS_PARMS::*Choice;
    std::string Folder;
  };
  const std::vector<Place> places = {
      {"开始菜单", &TINSTALL_PROCESS_PARMS::StartMenuIcons, ShellFolder(CSIDL_PROGRAMS)},
      {"桌面", &TINSTALL_PROCESS_PARMS::DesktopIcon, ShellFolder(CSIDL_DESKTOP)},
      {"快速启动栏", &TINSTALL_PROCESS_PARMS::QuickLaunchIcon,
       ShellFolder(CSIDL_APPDATA) + "\\Microsoft\\Internet Explorer\\Quick Launch"},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.Word);
    ASSERT_FALSE(place.Folder.empty());
    const std::string name = "示例" + unique;
    const std::string link = place.Folder + "\\" + name + ".lnk";

    engine->FParms.*place.Choice = false;
    engine->CreateShortcut(Shortcut(place.Word, name, target));
    EXPECT_FALSE(FileExists(link));
    EXPECT_TRUE(Logged().empty());

    engine->FParms.*place.Choice = true;
    engine->CreateShortcut(Shortcut(place.Word, name, target));
    EXPECT_TRUE(ReadLink(link).Loaded);
    ASSERT_FALSE(Logged().empty());
    EXPECT_EQ(Logged().back(), FileEntry(link));
    // Folders made on the way (the quick launch folder on a fresh machine) come before the link.
    for (std::size_t i = 0; i + 1 < Logged().size(); ++i) EXPECT_EQ(Logged()[i].Kind, format::uns_kind::kFolder);
    DeleteFileGbk(link);
    Logged().clear();
  }
}

TEST_F(Shortcuts, LocationWordsIgnoreAsciiCaseOnlyAndUnknownWordsMakeNothing) {
  engine->CreateShortcut(Shortcut("Desktop", "示例" + unique, target));
  engine->CreateShortcut(Shortcut("桌面x", "示例" + unique, target));
  EXPECT_TRUE(Logged().empty());
  EXPECT_FALSE(FileExists(ShellFolder(CSIDL_DESKTOP) + "\\示例" + unique + ".lnk"));
}

TEST_F(Shortcuts, StartMenuFolderHoldsTheLinksAndIsLoggedBeforeThem) {
  const std::string programs = ShellFolder(CSIDL_PROGRAMS);
  engine->FParms.StartMenuFolder = "示例 产品" + unique;
  engine->CreateShortcut(Shortcut("开始菜单", "示例", target));
  engine->CreateShortcut(Shortcut("开始菜单", "说明", target));
  const std::string menu = programs + "\\示例 产品" + unique;
  EXPECT_EQ(Logged(), (std::vector<format::TUNS_FILE_DATA>{FolderEntry(menu), FileEntry(menu + "\\示例.lnk"),
                                                           FileEntry(menu + "\\说明.lnk")}));
  EXPECT_TRUE(ReadLink(menu + "\\示例.lnk").Loaded);

  Logged().clear();
  engine->FParms.StartMenuFolder.clear();
  engine->CreateShortcut(Shortcut("开始菜单", "示例" + unique, target));
  EXPECT_EQ(Logged(), (std::vector<format::TUNS_FILE_DATA>{FileEntry(programs + "\\示例" + unique + ".lnk")}));
  Logged().push_back(FolderEntry(menu));  // so that TearDown removes it too
}

TEST_F(Shortcuts, SubFolderWithABlankIsCreatedLevelByLevelAndLogged) {
  const std::string desktop = ShellFolder(CSIDL_DESKTOP);
  const std::string tools = desktop + "\\My Tools " + unique;
  engine->CreateShortcut(Shortcut("桌面\\My Tools " + unique + "\\工具\\", "示例", target));
  EXPECT_EQ(Logged(), (std::vector<format::TUNS_FILE_DATA>{FolderEntry(tools), FolderEntry(tools + "\\工具"),
                                                           FileEntry(tools + "\\工具\\示例.lnk")}));
  EXPECT_TRUE(ReadLink(tools + "\\工具\\示例.lnk").Loaded);
}

// The fields a shell link carries, as another reader of the file sees them.
TEST_F(Shortcuts, LinkHoldsTargetArgumentsDescriptionWorkingFolderAndIcon) {
  const std::string desktop = ShellFolder(CSIDL_DESKTOP);
  struct Case {
    const char* Label;
    std::uint8_t Kind;
    std::string IconFile;
    std::string ExpectedIcon;
  };
  const std::vector<Case> cases = {
      {"kind 0 with its own icon", format::shortcut_kind::kLink, folder + "图标\\应用.ico", folder + "图标\\应用.ico"},
      {"kind 0 shows the target's icon", format::shortcut_kind::kLink, "", target},
      {"kind 2 with its own icon", format::shortcut_kind::kLinkIfTarget, folder + "图标\\应用.ico", folder + "图标\\应用.ico"},
      {"kind 2 keeps no icon", format::shortcut_kind::kLinkIfTarget, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TCOMPILE_SHOTCUT_DATA shortcut = Shortcut("桌面", "链接" + unique, target, c.Kind);
    shortcut.Arguments = "-config \"配置 1.ini\"";
    shortcut.Description = "示例程序的说明";
    shortcut.IconFile = c.IconFile;
    engine->CreateShortcut(shortcut);
    LinkFields link = ReadLink(desktop + "\\链接" + unique + ".lnk");
    ASSERT_TRUE(link.Loaded);
    EXPECT_EQ(link.Target, target);
    EXPECT_EQ(link.Arguments, shortcut.Arguments);
    EXPECT_EQ(link.Description, shortcut.Description);
    EXPECT_EQ(link.WorkingFolder, folder + "程序\\");
    EXPECT_EQ(link.IconFile, c.ExpectedIcon);
    if (!c.ExpectedIcon.empty()) {
      EXPECT_EQ(link.IconIndex, 0);
    }
    EXPECT_EQ(link.ShowCommand, SW_SHOWNORMAL);
  }
}

TEST_F(Shortcuts, ExistingLinkIsReplacedAndGoesAlsoForAnInternetShortcut) {
  const std::string desktop = ShellFolder(CSIDL_DESKTOP);
  const std::string link = desktop + "\\示例" + unique + ".lnk";
  WriteFileText(link, "not a link");
  engine->CreateShortcut(Shortcut("桌面", "示例" + unique, target));
  EXPECT_EQ(ReadLink(link).Target, target);

  engine->CreateShortcut(Shortcut("桌面", "示例" + unique, "http://example.com/", format::shortcut_kind::kInternetShortcut));
  EXPECT_FALSE(FileExists(link));
  EXPECT_TRUE(FileExists(desktop + "\\示例" + unique + ".url"));
}

TEST_F(Shortcuts, InternetShortcutBytes) {
  const std::string desktop = ShellFolder(CSIDL_DESKTOP);
  TCOMPILE_SHOTCUT_DATA shortcut = Shortcut("桌面", "主页" + unique, "http://example.com/中文?a=1&b=2", format::shortcut_kind::kInternetShortcut);
  engine->CreateShortcut(shortcut);
  const std::string url = desktop + "\\主页" + unique + ".url";
  EXPECT_EQ(ReadFileText(url), "[InternetShortcut]\r\nURL=http://example.com/中文?a=1&b=2\r\n");

  shortcut.IconFile = "C:\\图标\\站点.ico";
  engine->CreateShortcut(shortcut);
  EXPECT_EQ(
      ReadFileText(url),
      "[InternetShortcut]\r\nURL=http://example.com/中文?a=1&b=2\r\nIconFile=C:\\图标\\站点.ico\r\nIconIndex=0\r\n");
  EXPECT_EQ(Logged(), (std::vector<format::TUNS_FILE_DATA>{FileEntry(url), FileEntry(url)}));
}

TEST_F(Shortcuts, InternetShortcutPathHasOneBackslashAndNeedsAnExistingFolder) {
  EXPECT_EQ(CreateUrlShortcut("站点", "http://a/", folder, ""), folder + "站点.url");
  ASSERT_TRUE(ForceDirectories(folder + "子"));
  EXPECT_EQ(CreateUrlShortcut("站点2", "http://a/", folder + "子", ""), folder + "子\\站点2.url");
  EXPECT_TRUE(FileExists(folder + "子\\站点2.url"));
}

TEST_F(Shortcuts, InternetShortcutIntoAMissingFolderThrows) {
  EXPECT_THROW(CreateUrlShortcut("站点", "http://a/", folder + "没有\\这个", ""), SetupError);
}

TEST_F(Shortcuts, KindTwoWithoutTargetOnlyRemovesAStaleLink) {
  const std::string desktop = ShellFolder(CSIDL_DESKTOP);
  const std::string link = desktop + "\\示例" + unique + ".lnk";
  WriteFileText(link, "stale");
  engine->CreateShortcut(Shortcut("桌面", "示例" + unique, "", format::shortcut_kind::kLinkIfTarget));
  EXPECT_FALSE(FileExists(link));
  EXPECT_TRUE(Logged().empty());
}

TEST_F(Shortcuts, OtherKindsMakeNothing) {
  engine->CreateShortcut(Shortcut("桌面", "示例" + unique, target, 3));
  EXPECT_FALSE(FileExists(ShellFolder(CSIDL_DESKTOP) + "\\示例" + unique + ".lnk"));
  EXPECT_TRUE(Logged().empty());
}

// From Windows 6 on a quick-launch link is also offered for pinning; Wine's shell has no such
// verb, so the link is made and nothing else happens, on either version.
TEST_F(Shortcuts, QuickLaunchLinksAreMadeOnEveryWindowsVersion) {
  const std::string quickLaunch = ShellFolder(CSIDL_APPDATA) + "\\Microsoft\\Internet Explorer\\Quick Launch";
  for (DWORD major : {5u, 6u, 10u}) {
    engine->FOSVersion.MajorVersion = major;
    const std::string name = "快速" + std::to_string(major) + unique;
    engine->CreateShortcut(Shortcut("快速启动栏", name, target));
    EXPECT_TRUE(ReadLink(quickLaunch + "\\" + name + ".lnk").Loaded) << major;
  }
}

TEST_F(Shortcuts, UninstallShortcutIsAPlainLinkShowingTheUninstallersIcon) {
  engine->FParms.StartMenuFolder = "卸载测试" + unique;
  const std::string uninstaller = folder + "卸载.exe";
  engine->CreateUninstallShortcut("开始菜单", "卸载 示例", uninstaller);
  const std::string menu = ShellFolder(CSIDL_PROGRAMS) + "\\卸载测试" + unique;
  LinkFields link = ReadLink(menu + "\\卸载 示例.lnk");
  EXPECT_EQ(link.Target, uninstaller);
  EXPECT_EQ(link.IconFile, uninstaller);
  EXPECT_EQ(link.Arguments, "");
  EXPECT_EQ(Logged(), (std::vector<format::TUNS_FILE_DATA>{FolderEntry(menu), FileEntry(menu + "\\卸载 示例.lnk")}));

  Logged().clear();
  engine->FParms.StartMenuIcons = false;
  engine->CreateUninstallShortcut("开始菜单", "卸载 其它", uninstaller);
  EXPECT_TRUE(Logged().empty());
  Logged().push_back(FolderEntry(menu));
  Logged().push_back(FileEntry(menu + "\\卸载 示例.lnk"));
}

TEST(SpecialFolders, PathOfARealFolderAndEmptyForAVirtualOne) {
  EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOP), ShellFolder(CSIDL_DESKTOP));
  EXPECT_TRUE(DirectoryExists(GetSpecialFolder(CSIDL_APPDATA)));
  EXPECT_EQ(GetSpecialFolder(CSIDL_CONTROLS), "");
}

// While alive, this thread's requests for the shell link class reach a class factory that makes
// nothing, as when the shell's link object is not available.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // COM interfaces have none; nothing deletes through them
class UnavailableLinkClass : public IClassFactory {
 public:
  UnavailableLinkClass() {
    registered_ =
        SUCCEEDED(CoRegisterClassObject(CLSID_ShellLink, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
  }
  ~UnavailableLinkClass() {
    if (registered_) CoRevokeClassObject(cookie_);
  }
  UnavailableLinkClass(const UnavailableLinkClass&) = delete;
  UnavailableLinkClass& operator=(const UnavailableLinkClass&) = delete;
  bool Registered() const { return registered_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack: the counts do not govern its lifetime.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ComApartment apartment_;  // keeps the registration's apartment alive across CreateShellLink
  DWORD cookie_ = 0;
  bool registered_ = false;
};
#pragma GCC diagnostic pop

// The shell's link object cannot be had: the error ends the run instead of passing for a made
// shortcut.
TEST_F(Shortcuts, LinkObjectThatCannotBeCreatedThrows) {
  const std::string desktop = ShellFolder(CSIDL_DESKTOP);
  {
    UnavailableLinkClass unavailable;
    ASSERT_TRUE(unavailable.Registered());
    try {
      engine->CreateShortcut(Shortcut("桌面", "示例" + unique, target));
      ADD_FAILURE() << "no error";
    } catch (const SetupError& error) {
      EXPECT_NE(std::string(error.what()).find(desktop + "\\示例" + unique + ".lnk"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_FALSE(FileExists(desktop + "\\示例" + unique + ".lnk"));
  EXPECT_TRUE(Logged().empty());
}

}  // namespace
}  // namespace engine_test
