#pragma once
// SHA-256 (FIPS 180-4), for the installer hash a winget manifest names. Fed piece by piece, so a
// large installer is hashed without being held whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pkgtool {

class Sha256 {
 public:
  Sha256();
  void Update(const std::uint8_t* data, std::size_t length);
  // The digest; the object is used up.
  std::array<std::uint8_t, 32> Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

// 64 uppercase hexadecimal digits.
std::string HexDigest(const std::array<std::uint8_t, 32>& digest);

// The digest of a whole file, read a MiB at a time. Throws IoError.
std::string FileSha256(const std::filesystem::path& path);

}  // namespace pkgtool
