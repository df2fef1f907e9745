#pragma once
// What program start does once the install run has completed: start the application, open the
// readme, set the browser's start page, show the closing message and web page, restart Windows.

#include <string>

class TInstallWizard;

// Opens the finish actions the user kept ticked, reading their current settings values.
void RunAfterInstallActions(TInstallWizard& engine);
// Opens a web address maximized with the shell's "open" verb.
void OpenWebPage(const std::string& url);
// Enables the shutdown privilege and asks Windows to restart. Returns why Windows refused (GBK),
// or the empty text when the restart is on its way.
std::string RestartWindows();
