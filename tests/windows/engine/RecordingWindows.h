#pragma once
// A stand-in for the start-up sequence's windows that records what the sequence asked of them,
// in order, and what the wizard saw when it was asked to run.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ProgramStart.h"

namespace engine_test {

class RecordingWindows : public TStartupWindows {
 public:
  void CreateLoadingWindow(TInstallWizard&) override { calls.push_back("create loading"); }
  void ShowLoadingWindow() override { calls.push_back("show loading"); }
  void CloseLoadingWindow() override { calls.push_back("close loading"); }
  void ShowLanguageDialog(TInstallWizard&) override { calls.push_back("language"); }
  void CreateBackgroundWindow(TInstallWizard&) override { calls.push_back("create background"); }
  void ShowBackgroundWindow() override { calls.push_back("show background"); }
  void RunWizard(TInstallWizard& engine) override {
    calls.push_back("wizard");
    wizardSawCaption = MsgCaption;
    wizardSawEngine = Engine() == &engine;
    wizardFolder = engine.FParms.InstallDir;
  }
  void FreeWindows() override { calls.push_back("free"); }

  // The calls that made or showed something: freeing what was never made shows nothing.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(shown), [](const std::string& c) { return c != "free"; });
    return shown;
  }

  std::vector<std::string> calls;
  std::string wizardSawCaption;
  bool wizardSawEngine = false;
  std::string wizardFolder;  // the install folder the wizard started from
};

}  // namespace engine_test
