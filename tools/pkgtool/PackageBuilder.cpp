#include "PackageBuilder.h"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "DeflateCodec.h"
#include "HostFiles.h"
#include "InstallerResources.h"
#include "InterruptCleanup.h"
#include "ModulePrimer.h"
#include "PlatformFiles.h"
#include "ProjectModules.h"
#include "StubResources.h"
#include "ThreadBudget.h"
#include "XzCodec.h"
#include "format/ChunkStream.h"
#include "format/FormatError.h"
#include "format/LittleEndian.h"
#include "format/PackageLayout.h"
#include "format/PackageReader.h"
#include "format/PeHeaders.h"
#include "format/SettingsBlock.h"

namespace pkgtool {

namespace {

// One piece of one file on its way to the package.
struct Piece {
  std::size_t File = 0;     // index into the manifest's files
  bool First = false;       // the file's block starts here
  bool Last = false;        // the file ends here
  bool Continues = false;   // method 2: encoded in one run with the piece before it
  bool Primed = false;      // method 2: a small file's piece, compressed against the primer
  std::size_t Size = 0;     // bytes of file data in this piece
  format::Bytes Data;       // file data; empty for an empty file, which gets no chunk
  format::Bytes Chunk;      // the encoded chunk
};

// Reads the data files in order and hands out their pieces.
class PieceReader {
 public:
  // `primed`: whether the package has a primer for its small files (method 2).
  PieceReader(const BuildManifest& manifest, std::uint8_t method, bool primed)
      : manifest_(manifest), pieceSize_(format::PieceSizeFor(method)), runs_(format::IsMethod(method, format::ChunkMethod::Module)), primed_(primed) {
    Advance();
  }

  bool Done() const { return file_ >= manifest_.Sources.size(); }

  // Whether the next piece goes on the run of the piece before it: method 2 only, within one
  // file, and never for support files, which the loader unpacks one chunk at a time with a
  // freshly loaded decompressor.
  bool NextContinues() const {
    if (!runs_ || Done() || offset_ == 0 || runLength_ >= kModuleRunPieces) return false;
    return !format::IsUnpackedByTheLoader(manifest_.Settings.Files[file_].FileType);
  }

  Piece Next() {
    Piece piece;
    piece.Continues = NextContinues();
    runLength_ = piece.Continues ? runLength_ + 1 : 1;
    piece.File = file_;
    piece.First = offset_ == 0;
    piece.Primed = primed_ && piece.First && IsPrimedFile(manifest_, file_);
    const std::uint64_t size = static_cast<std::uint64_t>(manifest_.Settings.Files[file_].FileSize);
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size - offset_, pieceSize_));
    piece.Size = length;
    piece.Data.resize(length);
    if (length > 0) source_->ReadAt(offset_, piece.Data.data(), length);
    offset_ += length;
    piece.Last = offset_ == size;
    if (piece.Last) {
      ++file_;
      Advance();
    }
    return piece;
  }

 private:
  // Moves to the next file that has data (folders have none) and opens it.
  void Advance() {
    offset_ = 0;
    source_.reset();
    while (file_ < manifest_.Sources.size() && manifest_.Sources[file_].empty()) ++file_;
    if (Done()) return;
    const std::filesystem::path& path = manifest_.Sources[file_];
    try {
      source_ = std::make_unique<FileSource>(path);
    } catch (const IoError& error) {
      std::error_code ignored;
      if (!std::filesystem::exists(path, ignored)) {
        throw IoError(PathText(path) + " disappeared while the package was built");
      }
      throw;
    }
    if (source_->Size() != static_cast<std::uint64_t>(manifest_.Settings.Files[file_].FileSize)) {
      throw IoError(PathText(path) + " changed its size while the package was built");
    }
  }

  const BuildManifest& manifest_;
  const std::size_t pieceSize_;
  const bool runs_;
  const bool primed_;
  std::size_t runLength_ = 0;  // pieces in the current run, the last one handed out included
  std::size_t file_ = 0;
  std::uint64_t offset_ = 0;
  std::unique_ptr<FileSource> source_;
};

// Method 2: the payloads of batch[first, first + count), one run of one file.
void EncodeModuleRunOf(std::vector<Piece>& batch, std::size_t first, std::size_t count, const ModulePrimer& primer) {
  std::vector<format::ByteView> pieces;
  for (std::size_t i = first; i < first + count; ++i) pieces.emplace_back(batch[i].Data);
  std::vector<format::Bytes> payloads = EncodeModuleRun(pieces, batch[first].Primed ? primer : ModulePrimer());
  for (std::size_t i = first; i < first + count; ++i) {
    Piece& piece = batch[i];
    piece.Chunk = format::EncodeChunk(0, format::ByteView(payloads[i - first]));  // the length prefix
    format::Bytes().swap(payloads[i - first]);
    format::Bytes().swap(piece.Data);
  }
}

// The pieces of `batch` in jobs: each job a run of pieces (one piece unless method 2 continues it).
std::vector<std::pair<std::size_t, std::size_t>> JobsOf(const std::vector<Piece>& batch) {
  std::vector<std::pair<std::size_t, std::size_t>> jobs;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (batch[i].Continues && !jobs.empty()) {
      ++jobs.back().second;
    } else {
      jobs.emplace_back(i, 1);
    }
  }
  return jobs;
}

void EncodeInParallel(std::vector<Piece>& batch, std::uint8_t method, unsigned threads, const ModulePrimer& primer) {
  // Method 1: libdeflate writes the zlib streams; method 2: LZMA2 runs. Method 0 needs no encoder.
  const format::PayloadEncoder encoder(DeflateEncodePiece);
  const std::vector<std::pair<std::size_t, std::size_t>> jobs = JobsOf(batch);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      try {
        const auto [first, count] = jobs[i];
        if (format::IsMethod(method, format::ChunkMethod::Module)) {
          // Empty files get no chunk.
          if (!batch[first].Data.empty()) EncodeModuleRunOf(batch, first, count, primer);
          continue;
        }
        Piece& piece = batch[first];
        if (!piece.Data.empty()) piece.Chunk = format::EncodeChunk(method, format::ByteView(piece.Data), encoder);
        format::Bytes().swap(piece.Data);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  std::string notStarted;
  for (unsigned i = 1; i < threads && i < jobs.size(); ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error& error) {
      // The helpers already running finish the pieces they took and find no more.
      next = jobs.size();
      notStarted = "cannot start compression thread " + std::to_string(i + 1) + " of " + std::to_string(threads) +
                   " (" + error.what() + "): choose fewer with --threads";
      break;
    }
  }
  if (notStarted.empty()) work();
  for (std::thread& helper : helpers) helper.join();
  if (!notStarted.empty()) throw BuildLimitError(notStarted);
  if (failure) std::rethrow_exception(failure);
}

// Disc form: volumes numbered above the new last one are left from an older build of the same
// folder. The installer would take them for part of this disc set, so they go.
void RemoveStaleVolumes(const std::filesystem::path& folder, std::uint32_t volumes) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = PathText(entry.path().filename());
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    unsigned long long number = 0;
    char rest = 0;
    // Data_NNNN.dat in any letter case (Windows does not tell them apart), numbered exactly as
    // the installer writes the number.
    if (name.size() < 13 || std::sscanf(name.c_str(), "data_%llu.da%c", &number, &rest) != 2 || number <= volumes ||
        number > 0xFFFFFFFFull) {
      continue;
    }
    std::string expected = format::VolumeFileName(static_cast<std::uint32_t>(number));
    for (char& c : expected) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name != expected) continue;
    std::error_code removal;
    std::filesystem::remove(entry.path(), removal);
    if (removal) {
      throw IoError("cannot remove " + PathText(entry.path()) + ", a data volume of an older build that the installer "
                    "would read with the new one: " + removal.message());
    }
  }
  if (error) throw IoError("cannot look for older data volumes in " + PathText(folder) + ": " + error.message());
}

format::Bytes ModuleBytes(const std::optional<std::filesystem::path>& chosen, const std::filesystem::path& fallback) {
  if (!chosen) return ReadWholeFile(fallback);
  if (chosen->empty()) return {};
  return ReadWholeFile(*chosen);
}

// The four carried files: as the manifest names them, else the project's builds for the stub.
void LoadModules(const BuildManifest& manifest, const BuildOptions& options, format::PackageInfo& parts) {
  ModuleFiles defaults;
  if (!manifest.Decompressor || !manifest.CodecLibrary || !manifest.Player || !manifest.Uninstaller) {
    if (!options.Stub && !options.ModulesMachine) {
      throw IoError("the package needs the project's modules, whose machine type comes from the stub: "
                    "pass --stub or --target, or name all four files in the manifest's \"Modules\"");
    }
    if (!options.ModulesDir) {
      throw IoError("the package needs the project's modules: pass --modules-dir DIR or set PKGTOOL_MODULES_DIR "
                    "(a Windows build's modules folder, such as build/win64/modules), or name the files in the "
                    "manifest's \"Modules\"");
    }
    ModuleNeeds needs;
    needs.Decompressor = !manifest.Decompressor;
    needs.CodecLibrary = !manifest.CodecLibrary;
    needs.Player = !manifest.Player;
    needs.Uninstaller = !manifest.Uninstaller;
    const Machine machine = options.ModulesMachine ? *options.ModulesMachine : ReadPeMachine(*options.Stub);
    defaults = FindProjectModules(*options.ModulesDir, machine, needs);
  }
  parts.Decompressor = ModuleBytes(manifest.Decompressor, defaults.Decompressor);
  parts.CodecLibrary = ModuleBytes(manifest.CodecLibrary, defaults.CodecLibrary);
  parts.Player = ModuleBytes(manifest.Player, defaults.Player);
  parts.Uninstaller = ModuleBytes(manifest.Uninstaller, defaults.Uninstaller);
}

void CopyFileInto(const std::filesystem::path& from, TemporaryOutput& to) {
  FileSource source(from);
  format::Bytes buffer(1 << 20);
  for (std::uint64_t done = 0; done < source.Size();) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), source.Size() - done));
    source.ReadAt(done, buffer.data(), take);
    to.Write(format::ByteView(buffer.data(), take));
    done += take;
  }
}

// Where chunk data goes: the package file itself, or the data volumes of the disc form.
class ChunkOutput {
 public:
  ChunkOutput(TemporaryOutput* stream, std::filesystem::path discFolder)
      : stream_(stream), discFolder_(std::move(discFolder)) {}

  void Write(const format::BlockTableBuilder::Placement& where, format::ByteView chunk) {
    if (stream_ != nullptr) {
      stream_->Write(chunk);
      return;
    }
    EnsureVolume(where.Volume);
    volumes_.back()->Write(chunk);
  }

  // The disc form always has volume 1: the installer opens it first, even with no file data.
  void EnsureVolume(std::uint32_t volume) {
    while (volumes_.size() < volume) {
      volumes_.push_back(std::make_unique<TemporaryOutput>(discFolder_ / format::VolumeFileName(
                                                                             static_cast<std::uint32_t>(volumes_.size() + 1))));
    }
  }

  std::vector<std::unique_ptr<TemporaryOutput>>& Volumes() { return volumes_; }

 private:
  TemporaryOutput* stream_;
  std::filesystem::path discFolder_;
  std::vector<std::unique_ptr<TemporaryOutput>> volumes_;
};

// Writes the information block and trailer so that the file ends on an 8-byte boundary, with
// zero bytes before the information block where needed. Signing tools pad a program to that
// boundary before they append the certificate table; padding there would separate the trailer
// from the table, where the installer looks for it.
void WriteAlignedTail(const format::PackageInfo& parts, TemporaryOutput& package) {
  constexpr std::uint64_t kAlignment = 8;
  format::Bytes tail = format::WritePackageTail(parts, package.Position());
  const std::uint64_t padding = (kAlignment - (package.Position() + tail.size()) % kAlignment) % kAlignment;
  if (padding != 0) {
    package.Write(format::ByteView(format::Bytes(static_cast<std::size_t>(padding), 0)));
    // The compressed block does not depend on where it goes: only the trailer's entry moves.
    std::uint8_t* trailerBytes = tail.data() + tail.size() - format::kTrailerSize;
    format::TPACKAGE_TRAILER trailer = format::ParseTrailer(format::ByteView(trailerBytes, format::kTrailerSize));
    trailer.InfoBlock.Offset = format::Checked32(package.Position(), "InfoBlock.Offset");
    const format::Bytes patched = format::WriteTrailer(trailer);
    std::copy(patched.begin(), patched.end(), trailerBytes);
  }
  package.Write(format::ByteView(tail));
}

// The stub as it goes into the output: unchanged, or with the installer's icon and version
// information and (resource form) the package as its "MEDIA" resource.
void WriteStub(const BuildManifest& manifest, const BuildOptions& options, const format::Bytes* package,
               TemporaryOutput& output) {
  if (package == nullptr && !manifest.Installer) {
    CopyFileInto(*options.Stub, output);
    return;
  }
  const format::Bytes stub = ReadWholeFile(*options.Stub);
  try {
    ResourceTable resources = ReadImageResources(stub);
    if (manifest.Installer) ApplyInstallerInfo(resources, *manifest.Installer, manifest.Settings);
    if (package != nullptr) AddMediaResource(resources, *package);
    output.Write(format::ByteView(WriteImageResources(stub, resources)));
  } catch (const format::FormatError& error) {
    throw format::FormatError("stub " + PathText(*options.Stub) + ": " + error.what());
  }
}

// The header's checksum covers the whole file, so it changes with the appended package. A stub
// that is no PE image (a stand-in in tests) is left as it is.
void UpdateCheckSum(const std::filesystem::path& file) {
  std::uint64_t fieldOffset = 0;
  std::uint32_t sum = 0;
  {
    FileSource source(file);
    try {
      fieldOffset = format::ReadPeHeaders(source).CheckSumOffset();
    } catch (const format::FormatError&) {
      return;
    }
    sum = format::PeCheckSum(source, fieldOffset);
  }
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  std::uint8_t bytes[4];
  format::StoreU32(bytes, sum);
  out.seekp(static_cast<std::streamoff>(fieldOffset));
  out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  out.close();
  if (!out) throw IoError("cannot write the checksum into " + PathText(file));
}

BuildReport Finish(BuildReport report, ChunkOutput& chunks, std::chrono::steady_clock::time_point started) {
  report.Volumes = static_cast<std::uint32_t>(chunks.Volumes().size());
  report.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

}  // namespace

namespace {

BuildReport Build(const BuildManifest& manifest, const BuildOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  BuildReport report;
  format::PackageInfo parts;
  parts.Trailer = manifest.Trailer;
  parts.Trailer.Method = options.Method.value_or(manifest.Method.value_or(1));
  parts.Settings = format::WriteSettingsBlock(manifest.Settings);
  LoadModules(manifest, options, parts);
  // Method 2: the small files are compressed against a primer that the package's decompressor
  // module carries, when the module reads primers.
  format::Bytes primerBytes;
  if (format::IsMethod(parts.Trailer.Method, format::ChunkMethod::Module) && ReadsPrimers(parts.Decompressor)) {
    primerBytes = ChoosePrimer(manifest);
    if (!primerBytes.empty()) parts.Decompressor = WithPrimer(parts.Decompressor, primerBytes);
  }
  const ModulePrimer primer = PrimerFor(format::ByteView(primerBytes));

  std::unique_ptr<TemporaryOutput> package;
  std::unique_ptr<TemporaryOutput> stubCopy;
  // A mistyped folder is not made silently: it is asked for.
  const auto needFolder = [&](const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
    if (!options.MakeDirs) {
      throw IoError("the folder " + PathText(folder) + " does not exist: make it, or pass --make-dirs to have pkgtool make it");
    }
    std::filesystem::create_directories(folder);
  };
  // The disc form's folder itself is made, as a folder to fill; never the folders above it.
  needFolder(options.Output.parent_path());
  if (options.Disc) {
    std::filesystem::create_directory(options.Output);
    package = std::make_unique<TemporaryOutput>(options.Output / format::kDiscPackageName);
    if (options.Stub) {
      stubCopy = std::make_unique<TemporaryOutput>(options.Output / options.Stub->filename());
      WriteStub(manifest, options, nullptr, *stubCopy);
    }
  } else if (options.Resource) {
    // A stub that cannot take the resource is refused before the file data is compressed.
    TemporaryOutput trial(std::filesystem::path(options.Output) += ".stub");
    WriteStub(manifest, options, &manifest.LeadIn, trial);
    // The bare package first; it becomes the resource once complete.
    package = std::make_unique<TemporaryOutput>(std::filesystem::path(options.Output) += ".package");
    package->Write(format::ByteView(manifest.LeadIn));
  } else {
    package = std::make_unique<TemporaryOutput>(options.Output);
    if (options.Stub) WriteStub(manifest, options, nullptr, *package);
    package->Write(format::ByteView(manifest.LeadIn));
  }
  auto layout = options.Disc ? format::BlockTableBuilder::ForVolumes(options.VolumeSize)
                             : format::BlockTableBuilder::ForStream(package->Position());
  ChunkOutput chunks(options.Disc ? nullptr : package.get(), options.Output);
  if (options.Disc) chunks.EnsureVolume(1);

  const unsigned threads = options.Threads != 0 ? options.Threads
                                                : DefaultThreadCount(std::thread::hardware_concurrency(),
                                                                     AvailableMemoryBytes(), parts.Trailer.Method);
  BuildProgress progress;
  for (std::size_t i = 0; i < manifest.Sources.size(); ++i) {
    if (manifest.Sources[i].empty()) continue;
    progress.TotalBytes += static_cast<std::uint64_t>(manifest.Settings.Files[i].FileSize);
    ++progress.TotalFiles;
  }
  PieceReader reader(manifest, parts.Trailer.Method, !primerBytes.empty());
  while (!reader.Done()) {
    // Two jobs a thread (a job is a piece, or a method-2 run of pieces), and no more data than a
    // run a thread; a run is never cut.
    std::vector<Piece> batch;
    std::size_t jobs = 0;
    std::uint64_t bytes = 0;
    const std::uint64_t byteLimit = std::uint64_t{threads} * kModuleRunPieces * format::kModulePieceSize;
    while (!reader.Done() && (reader.NextContinues() || (jobs < 2 * threads && bytes < byteLimit))) {
      batch.push_back(reader.Next());
      jobs += batch.back().Continues ? 0 : 1;
      bytes += batch.back().Size;
    }
    ThrowIfInterrupted();
    EncodeInParallel(batch, parts.Trailer.Method, threads, primer);
    for (const Piece& piece : batch) {
      if (piece.First) layout.BeginFile(manifest.Settings.Files[piece.File].FileNo);
      if (!piece.Chunk.empty()) {
        chunks.Write(layout.AddChunk(piece.Chunk.size()), format::ByteView(piece.Chunk));
        report.StoredBytes += piece.Chunk.size();
      }
      if (piece.Last) layout.EndFile();
      progress.DoneBytes += piece.Size;
      progress.DoneFiles += piece.Last ? 1 : 0;
    }
    if (options.Progress) {
      progress.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      options.Progress(progress);
    }
  }
  for (const format::TCOMPILE_FILE_DATA& file : manifest.Settings.Files) {
    if (file.FileSize > 0) report.FileBytes += static_cast<std::uint64_t>(file.FileSize);
  }

  parts.Blocks = layout.Blocks();
  if (options.Disc) {
    package->Write(format::ByteView(format::WritePackageTail(parts, 0)));
  } else {
    WriteAlignedTail(parts, *package);
  }

  // Everything is complete: only now do the files take their names.
  package->Close();
  if (!options.Disc && !options.Resource && options.Stub) UpdateCheckSum(package->TemporaryPath());
  if (options.Resource) {
    TemporaryOutput installer(options.Output);
    const format::Bytes bytes = ReadWholeFile(package->TemporaryPath());
    WriteStub(manifest, options, &bytes, installer);
    installer.Commit();
    return Finish(report, chunks, started);
  }
  if (stubCopy) stubCopy->Close();
  for (auto& volume : chunks.Volumes()) volume->Close();
  for (auto& volume : chunks.Volumes()) volume->Rename();
  if (stubCopy) stubCopy->Rename();
  package->Rename();
  if (options.Disc) RemoveStaleVolumes(options.Output, static_cast<std::uint32_t>(chunks.Volumes().size()));
  return Finish(report, chunks, started);
}

}  // namespace

BuildReport BuildPackage(const BuildManifest& manifest, const BuildOptions& options) {
  // A disc folder made for this build goes again if the build fails (the files in it already
  // remove themselves).
  std::error_code error;
  const bool newFolder = options.Disc && !std::filesystem::exists(options.Output, error);
  if (newFolder) RemoveOnInterrupt(options.Output);
  try {
    BuildReport report = Build(manifest, options);
    if (newFolder) ForgetOnInterrupt(options.Output);
    return report;
  } catch (...) {
    if (newFolder) {
      std::filesystem::remove(options.Output, error);
      ForgetOnInterrupt(options.Output);
    }
    throw;
  }
}

}  // namespace pkgtool
