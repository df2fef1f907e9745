// Loading the package: trailer, information block, support files.
#include <windows.h>

#include <algorithm>

#include "engine/CustomInstallWizard.h"
#include "engine/SetupError.h"
#include "engine/SysCompile.h"
#include "engine/WinFiles.h"
#include "engine/WorkFolder.h"
#include "format/PackageReader.h"
#include "format/FormatError.h"
#include "text/FileNames.h"
#include "text/TextRoutines.h"
#include "win32/GbkWide.h"

namespace {

std::string GetEnvVar(const std::string& name) {
  std::wstring wideName = wintext::ToWide(name);
  DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  length = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
  value.resize(length);
  return GbkPathFromWindows(value);
}

// A record whose name could put its file somewhere the package does not describe ("..", a device,
// a name Windows would change) ends loading before anything is unpacked or installed.
void CheckFileRecordNames(const std::vector<TCOMPILE_FILE_DATA>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string problem = FileRecordNameProblem(files[i].FileName, files[i].FileType);
    if (problem.empty()) continue;
    throw SetupError("安装包中的第 " + std::to_string(i + 1) + " 个文件记录（“" + files[i].FileName + "”）的" + problem +
                     "。安装程序没有安装任何文件。");
  }
}

}  // namespace

TCustomInstallWizard::TCustomInstallWizard()
    : FInfo(std::make_unique<TCompileInfo>(&GetEnvVar)),
      FZipDLL(std::make_unique<TZipDLL>()),
      FLanguage("中文简体") {
}

TCustomInstallWizard::~TCustomInstallWizard() = default;

void TCustomInstallWizard::LoadPackage(const TStartCallback& OnLanguage, const TStartCallback& OnShowProgress,
                                       const TStartCallback& OnCloseProgress) {
  struct CloseProgress {
    const TStartCallback& close;
    ~CloseProgress() {
      if (close) close();
    }
  } closeProgress{OnCloseProgress};
  ReadPackage(OnLanguage, OnShowProgress);
}

void TCustomInstallWizard::ReadPackage(const TStartCallback& OnLanguage, const TStartCallback& OnShowProgress) {
  {
    std::unique_ptr<format::ByteSource> stream = OpenPackageStream();
    FTrailer = format::ReadTrailer(*stream);
    if (FTrailer.Marker != 0) {
      ReadInfoBlock(*stream);
      if (FInfo->GetShowLoadProgress() && OnShowProgress) OnShowProgress();
      ExtractSupportFiles(*stream);
      if (FInfo->GetMultiLanguage()) {
        if (OnLanguage) OnLanguage();
      } else {
        SelectLanguage(FInfo->GetDefaultLanguage());
      }
    }
  }
  InitProcessParms();
  StartMusic();
}

void TCustomInstallWizard::WriteModule(format::Bytes image, std::string& path) {
  path = GetWorkDir() + NewGuidName() + ".dll";
  TempFiles.Add(path);
  OutputFile file(path);
  file.Write(format::ByteView(image));
}

void TCustomInstallWizard::ReadInfoBlock(format::ByteSource& source) {
  std::optional<format::PackageInfo> package = format::ReadPackage(source);
  if (!package) return;
  // Each module's image goes once it is written: the settings are parsed next, and with many
  // file records that is the largest moment of the run.
  WriteModule(std::move(package->Decompressor), FDecompressorFile);
  WriteModule(std::move(package->Player), FPlayerFile);
  FUninstallerImage = std::move(package->Uninstaller);
  WriteModule(std::move(package->CodecLibrary), FCodecFile);
  FInfo->FData = std::move(package->Settings);
  FInfo->ParseData();
  CheckFileRecordNames(FInfo->FFileList);
  FBlocks = std::move(package->Blocks);
  std::stable_sort(FBlocks.begin(), FBlocks.end(),
                   [](const format::TPACKAGE_BLOCK& a, const format::TPACKAGE_BLOCK& b) { return a.FileNo < b.FileNo; });
}

std::pair<std::vector<format::TPACKAGE_BLOCK>::const_iterator, std::vector<format::TPACKAGE_BLOCK>::const_iterator>
TCustomInstallWizard::BlocksOf(std::uint32_t fileNo) const {
  struct ByFileNo {
    bool operator()(const format::TPACKAGE_BLOCK& block, std::uint32_t no) const { return block.FileNo < no; }
    bool operator()(std::uint32_t no, const format::TPACKAGE_BLOCK& block) const { return no < block.FileNo; }
  };
  return std::equal_range(FBlocks.cbegin(), FBlocks.cend(), fileNo, ByFileNo{});
}

void TCustomInstallWizard::ExtractSupportFiles(format::ByteSource& source) {
  std::string folder = GetWorkDir() + NewGuidName();
  ForceDirectories(folder);
  FProgressTotal = FInfo->GetSupportFilesSize();
  FProgressDone = 1;
  folder += '\\';
  for (TCOMPILE_FILE_DATA& file : FInfo->FFileList) {
    if (!format::IsUnpackedByTheLoader(file.FileType)) continue;
    file.DestDir = file.FileName;
    std::string target;
    if (file.FileType == format::file_type::kSupportInFolder) {
      // The folder part ends with its separator, a "\" or a "/".
      std::string parent = ExtractFilePath(file.FileName);
      if (!parent.empty()) parent.pop_back();
      std::string subfolder = ExtractFileName(parent);
      ForceDirectories(folder + subfolder);
      target = folder + subfolder + "\\" + ExtractFileName(file.FileName);
    } else {
      target = folder + ExtractFileName(file.FileName);
    }
    ReplaceSettingValue(file.FileName, target);
    if (file.FileType == format::file_type::kSupportInFolder) FInfo->ReplaceComponentFile(file.FileName, target);
    file.FileName = target;
    FCurrentFile = target;
    ExtractSupportFile(target, file.FileNo, file.FileSize, source);
  }
}

void TCustomInstallWizard::ExtractSupportFile(const std::string& target, std::uint32_t fileNo, std::int64_t fileSize,
                                              format::ByteSource& source) {
  OutputFile file(target);
  TempFiles.Add(target);
  const std::uint64_t expected = fileSize > 0 ? static_cast<std::uint64_t>(fileSize) : 0;
  std::unique_ptr<format::ByteSource> volume;
  TBlockReading reading;
  reading.DiscMode = IsDiscMode();
  reading.Source = &source;
  reading.OpenVolume = [&volume](std::uint32_t number) -> format::ByteSource& {
    volume = OpenVolume(number);
    return *volume;
  };
  reading.Decoder = LoadTimeDecoder();
  reading.Progress = [this](std::uint64_t storedBytes, std::uint64_t) {
    FProgressDone += static_cast<std::int64_t>(storedBytes);
    if (FOnLoadProgress) FOnLoadProgress(FCurrentFile, FProgressDone, FProgressTotal);
  };
  const std::uint64_t written = UnpackFileBlocks(fileNo, expected, reading, file);
  if (written != expected) {
    throw format::FormatError("file " + std::to_string(fileNo) + ": its blocks hold " + std::to_string(written) +
                              " bytes, FileSize says " + std::to_string(expected));
  }
}

format::PayloadDecoder TCustomInstallWizard::LoadTimeDecoder() const {
  return [this](format::ByteView payload, const format::PieceSink& sink) {
    TZipDLL binding;
    binding.LoadDecompressor(FDecompressorFile);
    DecodedPiece piece = binding.UnzipBuff(payload.data, static_cast<std::uint32_t>(payload.size), FCodecFile);
    sink(format::ByteView(piece.Data(), piece.Size()));
  };
}
