#pragma once
// `pkgtool extract` and `pkgtool verify`.

#include <filesystem>
#include <string>
#include <vector>

#include "PackageFiles.h"

namespace pkgtool {

// Writes each file entry's data into `folder` as FileNo, "_" and the name part of its FileName
// (names repeat across folders; the number keeps them apart). Folders are skipped. Each file
// appears only once complete. Throws format::FormatError or IoError at the first failure.
void ExtractPackage(OpenedPackage& package, const std::filesystem::path& folder);

// Decodes every file and checks it against its entry; returns one line per problem (none: the
// package is sound). Also reports blocks that belong to no file entry and repeated FileNos.
std::vector<std::string> VerifyPackage(OpenedPackage& package);

// One line saying whether the program holding the package is code-signed: "signature: none", or
// where its certificate table lies. Whether the certificates are valid is not judged.
std::string DescribeSignature(const OpenedPackage& package);

}  // namespace pkgtool
