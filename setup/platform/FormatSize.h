#pragma once
// The size text of the folder and component pages, with the user's decimal separator.

#include <cstdint>
#include <string>

// "1.50KB" (or "1,50KB" where the user writes a decimal comma); see FormatSizeText.
std::string FormatSize(std::int64_t bytes);
