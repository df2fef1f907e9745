#pragma once
// The engine's callbacks and answers that the windows see: its progress events and what it makes
// of a folder offered for the installation. Apart from the engine object, so the pages can name
// them without it (wizard/PageEngine.h).

#include <cstdint>
#include <functional>
#include <string>

// Progress of loading or installing: the current file, then done and total.
using TProgressEvent = std::function<void(const std::string& fileName, std::int64_t done, std::int64_t total)>;
// Progress of the disk search: the path just looked at.
using TSearchEvent = std::function<void(const std::string& path)>;

// What the engine made of a folder offered for the installation (TInstallWizard::OfferInstallFolder).
enum class TFolderOffer { NotAFolder, Unusable, NoRoom, Taken };
