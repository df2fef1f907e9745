#pragma once
// Files on the build machine: a package source over a file, and output that appears under its
// final name only when it is complete.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "PlatformFiles.h"
#include "format/ByteSource.h"
#include "format/Bytes.h"

namespace pkgtool {

// A file that cannot be opened, read or written.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A package stream or data volume read from a file.
class FileSource : public format::ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  std::uint64_t Size() const override { return size_; }
  void ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;

 private:
  std::filesystem::path path_;
  std::ifstream file_;
  std::uint64_t size_ = 0;
};

format::Bytes ReadWholeFile(const std::filesystem::path& path);

// Writes to a temporary name beside `target` and renames it to `target` on Commit. Destroyed
// without Commit (an error on the way), it removes the temporary file; an interruption removes
// it too (InterruptCleanup.h). Write throws Interrupted once the user interrupted pkgtool.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(std::filesystem::path target);
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  void Write(format::ByteView bytes);
  std::uint64_t Position() const { return position_; }
  // Flushes, closes and renames. Throws IoError.
  void Commit();
  // Flushes and closes; the file keeps its temporary name until Rename.
  void Close();
  void Rename();
  // Where the bytes are until Rename (readable after Close).
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::ofstream file_;
  std::uint64_t position_ = 0;
  bool done_ = false;
};

}  // namespace pkgtool
