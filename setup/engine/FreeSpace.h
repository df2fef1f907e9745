#pragma once
// The room left on a drive or a share, as the install-folder checks ask for it.

#include <cstdint>
#include <string>

// Bytes free for this user on a drive ('C' or 'c'); -1 when it does not exist or is no letter.
std::int64_t DriveFreeSpace(char driveLetter);
// Bytes free for this user below a root ("C:\\", "\\\\server\\share\\"); -1 when it cannot be asked.
std::int64_t RootFreeSpace(const std::string& root);
