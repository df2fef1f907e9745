#pragma once
// Helpers for the tests of the window layer and the forms, in-process under Wine. Chinese
// literals are GBK at run time.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/InstallWizard.h"
#include "engine/ProgramLaunch.h"
#include "wizard/BasePageForm.h"
#include "wizard/PageClasses.h"
#include "wizard/ui/Button.h"
#include "wizard/ui/ComboBox.h"
#include "wizard/ui/WinControl.h"

namespace wizard_test {

// A picture fixture carried by the test program as a resource (tests/fixtures/wizard), by the
// file name it has there.
std::vector<unsigned char> FixtureBytes(const std::string& fileName);

// The client area of a window of the layer, as its painting leaves it.
class TCapture {
 public:
  explicit TCapture(ui::TWinControl& control);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  COLORREF At(int x, int y) const;

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint32_t> FPixels;
};

// Whether two colours differ by at most `tolerance` in each of red, green and blue.
bool Near(COLORREF a, COLORREF b, int tolerance);

// Queues what a user's action would send, for a modal loop to find when it runs.
void PostClick(ui::TButton& button);
void PostSelect(ui::TComboBox& combo, int index);

// Takes over every program start from here on and records it as "<way> <file> <show state>"
// ("open http://www.example.test/ 3": a web page opened maximised); nothing is started. The
// wizard tests' teardown removes the hook.
std::vector<std::string>& RecordProgramStarts();

// The page of that registered class as its own type (InitPage has run); null when the class is
// not registered or makes another kind of page.
template <class Page>
std::unique_ptr<Page> MakePage(const char* className) {
  std::unique_ptr<TfrmBasePage> page = CreatePage(className);
  auto* typed = dynamic_cast<Page*>(page.get());
  if (typed == nullptr) return nullptr;
  (void)page.release();
  return std::unique_ptr<Page>(typed);
}

// An engine for the forms, with a folder of its own for files.
class WizardTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void AddSetting(const std::string& section, const std::string& key, const std::string& value, std::uint8_t kind);
  // Writes a file (GBK name) into the test's folder and returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes);
  std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes);
  // Writes the language pack and lists it as the package's language file.
  void UseLanguagePack(const std::string& ini);

  std::unique_ptr<TInstallWizard> engine;
  std::string folder;  // with trailing backslash

 private:
  std::vector<std::string> files;
};

}  // namespace wizard_test
