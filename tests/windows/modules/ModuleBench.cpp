// Decode throughput of compression methods 1 (zlib, inside setup) and 2 (xz, through the
// decompressor module and the codec library), measured in one run on the same file.
//
//   module_bench.exe FILE [XZ_PRESET]
//
// The file is cut into 5 MiB pieces and stored as one block per method, as pkgtool stores it;
// each block is then decoded three times the way setup decodes it, and the best time counts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ModuleFiles.h"
#include "XzTestEncoder.h"
#include "engine/ZipDll.h"
#include "format/ByteSource.h"
#include "format/ChunkStream.h"
#include "win32/GbkWide.h"

namespace {

using format::Bytes;
using format::ByteView;

double Seconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

Bytes ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  Bytes bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  for (std::size_t at = 0; at < bytes.size(); at += got) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 24));
    if (!ReadFile(file, bytes.data() + at, want, &got, nullptr) || got == 0) break;
  }
  CloseHandle(file);
  return bytes;
}

Bytes StoreBlock(const Bytes& file, std::uint8_t method, const format::PayloadEncoder& encoder) {
  Bytes block;
  for (std::size_t at = 0; at < file.size(); at += format::kPieceSize) {
    const std::size_t size = std::min(format::kPieceSize, file.size() - at);
    const Bytes chunk = format::EncodeChunk(method, ByteView(file.data() + at, size), encoder);
    block.insert(block.end(), chunk.begin(), chunk.end());
  }
  return block;
}

// Best of three decodes of the whole block, in seconds; checks the bytes once.
double TimeDecode(const format::ChunkReader& reader, const Bytes& block, const Bytes& expected) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    format::MemorySource source{ByteView(block)};
    std::size_t at = 0;
    bool same = true;
    const double start = Seconds();
    reader.ExtractBlock(source, 0, static_cast<std::uint32_t>(block.size()), expected.size(), [&](ByteView piece) {
      if (round == 0) same = same && std::equal(piece.data, piece.data + piece.size, expected.begin() + at);
      at += piece.size;
    });
    best = std::min(best, Seconds() - start);
    if (at != expected.size() || !same) {
      std::printf("decoded data differs from the file\n");
      std::exit(1);
    }
  }
  return best;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::printf("usage: module_bench FILE [XZ_PRESET]\n");
    return 2;
  }
  const Bytes file = ReadWholeFile(argv[1]);
  if (file.empty()) {
    std::printf("cannot read the file, or it is empty\n");
    return 2;
  }
  const std::uint32_t preset = argc > 2 ? static_cast<std::uint32_t>(_wtoi(argv[2])) : 6;
  const std::string codec = moduletest::ExtractModule(moduletest::kCodec);
  const moduletest::XzTestEncoder encoder(moduletest::ExtractModule(moduletest::kCodec));

  double start = Seconds();
  const Bytes zlibBlock = StoreBlock(file, 1, {});
  const double zlibEncode = Seconds() - start;
  start = Seconds();
  const Bytes xzBlock = StoreBlock(file, 2, [&](ByteView piece) { return encoder.Encode(piece, preset); });
  const double xzEncode = Seconds() - start;

  TZipDLL zip;
  zip.LoadDecompressor(moduletest::ExtractModule(moduletest::kDecompressor));
  const format::ChunkReader zlibReader(1);
  const format::ChunkReader xzReader(2, [&](ByteView payload, const format::PieceSink& sink) {
    const DecodedPiece piece = zip.UnzipBuff(payload.data, static_cast<std::uint32_t>(payload.size), codec);
    sink(ByteView(piece.Data(), piece.Size()));
  });
  const double zlibDecode = TimeDecode(zlibReader, zlibBlock, file);
  const double xzDecode = TimeDecode(xzReader, xzBlock, file);

  const double megabytes = static_cast<double>(file.size()) / 1e6;
  std::printf("file: %zu bytes\n", file.size());
  std::printf("method 1 (zlib level 6):    stored %zu bytes (%.1f%%), encode %.1f MB/s, decode %.1f MB/s\n",
              zlibBlock.size(), 100.0 * static_cast<double>(zlibBlock.size()) / static_cast<double>(file.size()),
              megabytes / zlibEncode, megabytes / zlibDecode);
  std::printf("method 2 (xz preset %u):     stored %zu bytes (%.1f%%), encode %.1f MB/s, decode %.1f MB/s\n", preset,
              xzBlock.size(), 100.0 * static_cast<double>(xzBlock.size()) / static_cast<double>(file.size()),
              megabytes / xzEncode, megabytes / xzDecode);
  return 0;
}
