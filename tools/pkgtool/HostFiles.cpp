#include "HostFiles.h"

#include <unistd.h>

#include <system_error>

namespace pkgtool {

FileSource::FileSource(const std::filesystem::path& path) : path_(path), file_(path, std::ios::binary) {
  std::error_code error;
  if (!file_ || std::filesystem::is_directory(path, error)) throw IoError("cannot open " + path.string());
  size_ = std::filesystem::file_size(path, error);
  if (error) throw IoError("cannot read the size of " + path.string() + ": " + error.message());
}

void FileSource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  if (offset > size_ || length > size_ - offset) {
    throw IoError("read beyond the end of " + path_.string());
  }
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
  if (static_cast<std::size_t>(file_.gcount()) != length) {
    throw IoError("cannot read " + std::to_string(length) + " bytes at offset " + std::to_string(offset) + " of " +
                  path_.string());
  }
}

format::Bytes ReadWholeFile(const std::filesystem::path& path) {
  FileSource source(path);
  format::Bytes bytes(static_cast<std::size_t>(source.Size()));
  if (!bytes.empty()) source.ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

std::string PathText(const std::filesystem::path& path) { return path.string(); }

bool IsLinkOrJunction(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

std::filesystem::path OwnProgramFile() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw IoError("cannot find pkgtool's own file: " + error.message());
  return self;
}

TemporaryOutput::TemporaryOutput(std::filesystem::path target)
    : target_(std::move(target)),
      temporary_(target_.string() + ".tmp-" + std::to_string(static_cast<long>(getpid()))),
      file_(temporary_, std::ios::binary | std::ios::trunc) {
  if (!file_) throw IoError("cannot create " + temporary_.string());
}

TemporaryOutput::~TemporaryOutput() {
  if (!done_) {
    file_.close();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void TemporaryOutput::Write(format::ByteView bytes) {
  file_.write(reinterpret_cast<const char*>(bytes.data), static_cast<std::streamsize>(bytes.size));
  if (!file_) throw IoError("cannot write " + temporary_.string());
  position_ += bytes.size;
}

void TemporaryOutput::Close() {
  file_.flush();
  file_.close();
  if (file_.fail()) throw IoError("cannot write " + temporary_.string());
}

void TemporaryOutput::Rename() {
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) throw IoError("cannot rename " + temporary_.string() + " to " + target_.string() + ": " + error.message());
  done_ = true;
}

void TemporaryOutput::Commit() {
  Close();
  Rename();
}

}  // namespace pkgtool
