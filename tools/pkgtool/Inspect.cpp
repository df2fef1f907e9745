#include "Inspect.h"

#include <map>

#include "GbkConversion.h"
#include "format/FormatError.h"
#include "text/FileNames.h"

namespace pkgtool {

namespace {

bool IsFolder(const format::TCOMPILE_FILE_DATA& file) { return file.FileSize == -1; }

}  // namespace

void ExtractPackage(OpenedPackage& package, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const format::TCOMPILE_FILE_DATA& file : package.Settings().Files) {
    if (IsFolder(file)) continue;
    const std::string name = std::to_string(file.FileNo) + "_" + GbkToUtf8(GbkFileNamePart(file.FileName));
    TemporaryOutput output(folder / std::filesystem::u8path(name));
    package.ExtractFile(file, [&](format::ByteView piece) { output.Write(piece); });
    output.Commit();
  }
}

std::vector<std::string> VerifyPackage(OpenedPackage& package) {
  std::vector<std::string> problems;
  std::map<std::uint32_t, int> entriesPerFileNo;
  for (const format::TCOMPILE_FILE_DATA& file : package.Settings().Files) ++entriesPerFileNo[file.FileNo];
  for (const auto& [fileNo, count] : entriesPerFileNo) {
    if (count > 1) problems.push_back("FileNo " + std::to_string(fileNo) + " is used by " + std::to_string(count) + " file entries");
  }
  const std::vector<format::TPACKAGE_BLOCK>& blocks = package.Info().Blocks;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (entriesPerFileNo.count(blocks[i].FileNo) == 0) {
      problems.push_back("block " + std::to_string(i) + " names FileNo " + std::to_string(blocks[i].FileNo) +
                         ", which no file entry has");
    }
  }
  for (const format::TCOMPILE_FILE_DATA& file : package.Settings().Files) {
    const std::string what = "file " + std::to_string(file.FileNo) + " (" + GbkToUtf8(file.FileName) + ")";
    // The installer's own rule: a package it refuses to load is no sound package.
    const std::string nameProblem = FileRecordNameProblem(file.FileName, file.FileType);
    if (!nameProblem.empty()) problems.push_back(what + ": the installer refuses this record: " + GbkToUtf8(nameProblem));
    if (IsFolder(file)) {
      if (!format::BlocksOfFile(blocks, file.FileNo).empty()) problems.push_back(what + ": a folder with data blocks");
      continue;
    }
    try {
      package.ExtractFile(file, [](format::ByteView) {});
    } catch (const format::FormatError& error) {
      problems.push_back(error.what() + (" (" + GbkToUtf8(file.FileName) + ")"));
    } catch (const IoError& error) {
      problems.push_back(error.what() + (" (" + GbkToUtf8(file.FileName) + ")"));
    }
  }
  return problems;
}

std::string DescribeSignature(const OpenedPackage& package) {
  if (package.Disc()) return "signature: none (_Setup.dat is not a program; sign setup.exe beside it)";
  if (!package.Signature()) return "signature: none";
  return "signature: present, a certificate table of " + std::to_string(package.Signature()->Size) +
         " bytes at offset " + std::to_string(package.Signature()->Offset) +
         (package.SignaturePadding() == 0
              ? std::string()
              : ", the package ending " + std::to_string(package.SignaturePadding()) + " zero bytes before it") +
         " (certificates not checked)";
}

}  // namespace pkgtool
