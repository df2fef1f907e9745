#pragma once
// setup's run log ("/LOG=file") is the one the uninstaller writes too.
#include "win32/RunLog.h"
