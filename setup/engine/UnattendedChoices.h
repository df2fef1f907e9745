#pragma once
// The choices of a run that no person answers ("/S"), and the folder given by "/D=".
//
// A silent run of a package with wizard pages takes what a person pressing Next on every listed
// page without changing anything would leave: the pages' own rules give those values (the
// engine's page rules, PageDefaults.cpp). Where the wizard would have stopped at a question or a
// refused Next, the run ends with SetupRefusal and its exit code instead.

#include "engine/SetupCommandLine.h"

class TInstallWizard;

// After loading, before the wizard or the install run. Throws SetupRefusal: BadInstallFolder
// when the folder fails the install-folder page's checks, InstallationMissing when the package
// needs an earlier installation that its registry lookup does not find.
void ApplyCommandLineChoices(TInstallWizard& engine, const TSetupCommandLine& options);
