#include "WizardTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "win32/GbkWide.h"
#include "win32/GdiObjects.h"

namespace wizard_test {

std::vector<unsigned char> FixtureBytes(const std::string& fileName) {
  std::string name = fileName.substr(0, fileName.find('.'));
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  HRSRC resource = FindResourceW(nullptr, wintext::ToWide(name).c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (resource == nullptr) {
    ADD_FAILURE() << "no fixture resource " << name;
    return {};
  }
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, resource)));
  return std::vector<unsigned char>(data, data + SizeofResource(nullptr, resource));
}

TCapture::TCapture(ui::TWinControl& control) {
  RECT client{};
  GetClientRect(control.Handle(), &client);
  FWidth = client.right;
  FHeight = client.bottom;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = FWidth;
  header.bmiHeader.biHeight = -FHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap surface(CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!surface || !dc) {
    ADD_FAILURE() << "no surface to paint on";
    return;
  }
  {
    SelectedObject selected(dc.Get(), surface.Get());
    control.PaintTo(dc.Get());
    GdiFlush();
  }
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  FPixels.assign(pixels, pixels + static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
}

COLORREF TCapture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return CLR_INVALID;
  std::uint32_t pixel = FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

void PostClick(ui::TButton& button) {
  PostMessageW(GetParent(button.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button.Handle()), BN_CLICKED),
               reinterpret_cast<LPARAM>(button.Handle()));
}

void PostSelect(ui::TComboBox& combo, int index) {
  PostMessageW(combo.Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageW(GetParent(combo.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo.Handle()));
}

std::vector<std::string>& RecordProgramStarts() {
  static std::vector<std::string> starts;
  starts.clear();
  SetProgramLaunchHook([](const TProgramLaunch& launch, TLaunchResult&) {
    static const char* const kWays[] = {"direct", "shell", "open", "elevated"};
    starts.push_back(std::string(kWays[static_cast<int>(launch.Way)]) + " " + launch.Application + " " +
                     std::to_string(launch.Show));
    return true;
  });
  return starts;
}

void WizardTest::SetUp() {
  folder = GetTempDir() + "wizard-" + NewGuidName() + "\\";
  ASSERT_TRUE(ForceDirectories(folder));
  engine = std::make_unique<TInstallWizard>();
  SetEngine(engine.get());
}

void WizardTest::TearDown() {
  SetProgramLaunchHook(nullptr);
  SetEngine(nullptr);
  engine.reset();
  for (const std::string& file : files) DeleteFileGbk(file);
  RemoveDirectoryW(wintext::ToWide(folder).c_str());
}

void WizardTest::AddSetting(const std::string& section, const std::string& key, const std::string& value,
                            std::uint8_t kind) {
  engine->FInfo->FInfoList.push_back({section, key, value, kind});
}

std::string WizardTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = folder + name;
  OutputFile file(path);
  file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  files.push_back(path);
  return path;
}

std::string WizardTest::WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  return WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

void WizardTest::UseLanguagePack(const std::string& ini) {
  TCOMPILE_FILE_DATA pack;
  pack.FileNo = 7;
  pack.FileName = WriteFile("language.ini", ini);
  pack.FileType = format::file_type::kLanguagePack;
  engine->FInfo->FFileList.push_back(pack);
}

}  // namespace wizard_test
