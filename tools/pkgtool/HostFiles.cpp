#include "HostFiles.h"

#include <system_error>

#include "InterruptCleanup.h"

namespace pkgtool {

FileSource::FileSource(const std::filesystem::path& path) : path_(path), file_(path, std::ios::binary) {
  std::error_code error;
  if (!file_ || std::filesystem::is_directory(path, error)) throw IoError("cannot open " + PathText(path));
  size_ = std::filesystem::file_size(path, error);
  if (error) throw IoError("cannot read the size of " + PathText(path) + ": " + error.message());
}

void FileSource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  if (offset > size_ || length > size_ - offset) {
    throw IoError("read beyond the end of " + PathText(path_));
  }
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
  if (static_cast<std::size_t>(file_.gcount()) != length) {
    throw IoError("cannot read " + std::to_string(length) + " bytes at offset " + std::to_string(offset) + " of " +
                  PathText(path_));
  }
}

format::Bytes ReadWholeFile(const std::filesystem::path& path) {
  FileSource source(path);
  format::Bytes bytes(static_cast<std::size_t>(source.Size()));
  if (!bytes.empty()) source.ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

TemporaryOutput::TemporaryOutput(std::filesystem::path target)
    : target_(std::move(target)), temporary_(std::filesystem::path(target_) += ".tmp-" + std::to_string(ProcessNumber())) {
  // Registered before the file exists, so that no moment is left in which an interruption
  // would leave it behind.
  RemoveOnInterrupt(temporary_);
  file_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!file_) {
    ForgetOnInterrupt(temporary_);
    throw IoError("cannot create " + PathText(temporary_));
  }
}

TemporaryOutput::~TemporaryOutput() {
  if (!done_) {
    file_.close();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    ForgetOnInterrupt(temporary_);
  }
}

void TemporaryOutput::Write(format::ByteView bytes) {
  ThrowIfInterrupted();
  file_.write(reinterpret_cast<const char*>(bytes.data), static_cast<std::streamsize>(bytes.size));
  if (!file_) throw IoError("cannot write " + PathText(temporary_));
  position_ += bytes.size;
}

void TemporaryOutput::Close() {
  file_.flush();
  file_.close();
  if (file_.fail()) throw IoError("cannot write " + PathText(temporary_));
}

void TemporaryOutput::Rename() {
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) throw IoError("cannot rename " + PathText(temporary_) + " to " + PathText(target_) + ": " + error.message());
  done_ = true;
  ForgetOnInterrupt(temporary_);
}

void TemporaryOutput::Commit() {
  Close();
  Rename();
}

}  // namespace pkgtool
