// The decompressor module with the codec library, called directly and through TZipDLL, on
// method-2 packages built the way pkgtool builds them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModuleFiles.h"
#include "ModulePrimer.h"
#include "XzCodec.h"
#include "XzTestEncoder.h"
#include "engine/ZipDll.h"
#include "format/ByteSource.h"
#include "format/ChunkStream.h"
#include "format/ModulePayloadReader.h"
#include "format/PackageLayout.h"
#include "format/PackageReader.h"
#include "win32/GbkWide.h"

namespace {

using format::Bytes;
using format::ByteView;
using moduletest::ExtractModule;
using moduletest::IsLoaded;

using UnMxZipBuffFunction = BOOL(WINAPI*)(const void*, DWORD, void**, DWORD*, const char*);
using FreeMxZipBuffFunction = void(WINAPI*)(void*);

// Text-like bytes that compress, with a little noise so that they are not trivial.
Bytes SampleData(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"setup ", "install ", "\xB0\xB2\xD7\xB0 ", "folder ", "data ", "\r\n"};
  Bytes data;
  data.reserve(size);
  std::uint32_t state = seed;
  while (data.size() < size) {
    state = state * 1664525u + 1013904223u;
    const char* word = kWords[(state >> 16) % 6];
    for (const char* c = word; *c != '\0' && data.size() < size; ++c) data.push_back(static_cast<std::uint8_t>(*c));
    if ((state & 0xFF) == 0 && data.size() < size) data.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return data;
}

// Where the block's 8-byte check ends up in a one-block stream: before the index, whose size the
// 12-byte stream footer gives as (Backward Size + 1) * 4.
std::size_t CheckOffset(const Bytes& stream) {
  const std::size_t footer = stream.size() - 12;
  const std::uint32_t backwardSize = stream[footer + 4] | stream[footer + 5] << 8 | stream[footer + 6] << 16 |
                                     static_cast<std::uint32_t>(stream[footer + 7]) << 24;
  return footer - (backwardSize + 1) * 4 - 8;
}

// The decompressor's export, called the way a caller from elsewhere calls it.
struct DirectCall {
  void* decoded = reinterpret_cast<void*>(1);
  DWORD decodedLength = 12345;
  BOOL result = FALSE;
};

class DecompressorModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    decompressorPath_ = new std::string(ExtractModule(moduletest::kDecompressor));
    codecPath_ = new std::string(ExtractModule(moduletest::kCodec));
    encoder_ = new moduletest::XzTestEncoder(ExtractModule(moduletest::kCodec));
  }
  static void TearDownTestSuite() {
    delete encoder_;
    delete codecPath_;
    delete decompressorPath_;
  }

  void SetUp() override {
    module_ = LoadLibraryW(wintext::ToWide(*decompressorPath_).c_str());
    ASSERT_NE(module_, nullptr);
    unzip_ = reinterpret_cast<UnMxZipBuffFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "unMxZipBuff")));
    release_ =
        reinterpret_cast<FreeMxZipBuffFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "FreeMxZipBuff")));
    ASSERT_NE(unzip_, nullptr);
    ASSERT_NE(release_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  DirectCall Call(const Bytes& payload, const char* codecPath) {
    DirectCall call;
    call.result = unzip_(payload.data(), static_cast<DWORD>(payload.size()), &call.decoded, &call.decodedLength,
                         codecPath);
    return call;
  }
  // Decodes, checks the bytes and releases the buffer.
  void ExpectDecodes(const Bytes& payload, const Bytes& expected, const char* codecPath) {
    DirectCall call = Call(payload, codecPath);
    ASSERT_TRUE(call.result);
    ASSERT_NE(call.decoded, nullptr);
    ASSERT_EQ(call.decodedLength, expected.size());
    EXPECT_EQ(std::memcmp(call.decoded, expected.data(), expected.size()), 0);
    release_(call.decoded);
  }
  void ExpectNoBuffer(const Bytes& payload, const char* codecPath) {
    DirectCall call = Call(payload, codecPath);
    EXPECT_FALSE(call.result);
    EXPECT_EQ(call.decoded, nullptr);
    EXPECT_EQ(call.decodedLength, 0u);
  }

  static std::string* decompressorPath_;
  static std::string* codecPath_;
  static moduletest::XzTestEncoder* encoder_;
  HMODULE module_ = nullptr;
  UnMxZipBuffFunction unzip_ = nullptr;
  FreeMxZipBuffFunction release_ = nullptr;
};

std::string* DecompressorModule::decompressorPath_;
std::string* DecompressorModule::codecPath_;
moduletest::XzTestEncoder* DecompressorModule::encoder_;

constexpr int kCrc32 = 1;  // lzma_check values
constexpr int kCrc64 = 4;

// A method-2 package in the appended form, holding the project's modules, in the xz form of
// packages written before the compact payloads: odd-numbered files as pkgtool wrote them then
// (xz preset 6, CRC32), the others at preset 1 with CRC64.
Bytes BuildPackage(const std::vector<Bytes>& files, const moduletest::XzTestEncoder& encoder) {
  Bytes stream(format::kLeadInSize, 0);
  format::BlockTableBuilder blocks = format::BlockTableBuilder::ForStream(stream.size());
  for (std::uint32_t fileNo = 0; fileNo < files.size(); ++fileNo) {
    const format::PayloadEncoder encode = [&](ByteView piece) {
      return fileNo % 2 == 1 ? encoder.Encode(piece, 6, kCrc32) : encoder.Encode(piece, 1, kCrc64);
    };
    blocks.BeginFile(fileNo);
    const Bytes& file = files[fileNo];
    for (std::size_t at = 0; at < file.size(); at += format::kPieceSize) {
      const std::size_t size = std::min(format::kPieceSize, file.size() - at);
      const Bytes chunk = format::EncodeChunk(2, ByteView(file.data() + at, size), encode);
      blocks.AddChunk(chunk.size());
      stream.insert(stream.end(), chunk.begin(), chunk.end());
    }
    blocks.EndFile();
  }
  format::PackageInfo info;
  info.Trailer.Marker = format::kPackageMarker;
  info.Trailer.Method = 2;
  info.Blocks = blocks.Blocks();
  const auto bytesOf = [](const char* name) {
    const std::string bytes = moduletest::ResourceBytes(name);
    return Bytes(bytes.begin(), bytes.end());
  };
  info.Decompressor = bytesOf(moduletest::kDecompressor);
  info.CodecLibrary = bytesOf(moduletest::kCodec);
  info.Player = bytesOf(moduletest::kPlayer);
  const Bytes tail = format::WritePackageTail(info, stream.size());
  stream.insert(stream.end(), tail.begin(), tail.end());
  return stream;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  moduletest::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

TEST_F(DecompressorModule, PackageRoundTripsThroughTheModulesItCarries) {
  const std::vector<Bytes> files = {SampleData(12000000, 1), SampleData(format::kPieceSize, 2), Bytes()};
  const Bytes package = BuildPackage(files, *encoder_);

  format::MemorySource source{ByteView(package)};
  const std::optional<format::PackageInfo> info = format::ReadPackage(source);
  ASSERT_TRUE(info.has_value());
  // The modules go to the temporary folder and are used from there, as setup does.
  const std::string decompressor = moduletest::NewTempName("unmxzip", ".dll");
  const std::string codec = moduletest::NewTempName("codec", ".dll");
  WriteBytes(decompressor, info->Decompressor);
  WriteBytes(codec, info->CodecLibrary);
  {
    TZipDLL zip;
    zip.LoadDecompressor(decompressor);
    ASSERT_TRUE(zip.DecompressorLoaded());
    std::size_t calls = 0;
    const format::ChunkReader reader(info->Trailer.Method, [&](ByteView payload, const format::PieceSink& sink) {
      const DecodedPiece piece = zip.UnzipBuff(payload.data, static_cast<std::uint32_t>(payload.size), codec);
      ++calls;
      sink(ByteView(piece.Data(), piece.Size()));
    });
    for (std::uint32_t fileNo = 0; fileNo < files.size(); ++fileNo) {
      SCOPED_TRACE("file " + std::to_string(fileNo));
      Bytes decoded;
      format::ExtractFile(reader, fileNo, format::BlocksOfFile(info->Blocks, fileNo), files[fileNo].size(),
                          [&](std::uint32_t) -> format::ByteSource& { return source; },
                          [&](ByteView piece) { decoded.insert(decoded.end(), piece.data, piece.data + piece.size); });
      EXPECT_TRUE(decoded == files[fileNo]);
    }
    EXPECT_EQ(calls, 3u + 1u + 0u);  // 5 MiB pieces: 12,000,000 bytes make three
    // The codec library stays loaded between calls, once for the whole run.
    EXPECT_TRUE(IsLoaded(codec));
  }
  // Unloading the decompressor takes the codec library with it, so both files can go.
  EXPECT_FALSE(IsLoaded(decompressor));
  EXPECT_FALSE(IsLoaded(codec));
  EXPECT_TRUE(moduletest::DeleteTempFile(decompressor));
  EXPECT_TRUE(moduletest::DeleteTempFile(codec));
}

TEST_F(DecompressorModule, EmptyPieceIsABufferOfLengthZero) {
  DirectCall call = Call(encoder_->Encode(ByteView()), codecPath_->c_str());
  EXPECT_TRUE(call.result);
  EXPECT_NE(call.decoded, nullptr);
  EXPECT_EQ(call.decodedLength, 0u);
  release_(call.decoded);
  release_(nullptr);
}

TEST_F(DecompressorModule, DamagedPayloadGivesNoBuffer) {
  const Bytes data = SampleData(200000, 3);
  const Bytes good = encoder_->Encode(ByteView(data));
  const struct {
    const char* what;
    std::function<Bytes()> make;
  } cases[] = {
      {"empty payload", [] { return Bytes(); }},
      {"not an xz stream", [&] { return Bytes(data.begin(), data.begin() + 1000); }},
      {"cut in half", [&] { return Bytes(good.begin(), good.begin() + good.size() / 2); }},
      {"last byte missing", [&] { return Bytes(good.begin(), good.end() - 1); }},
      {"byte flipped in the compressed data", [&] { Bytes b = good; b[b.size() / 2] ^= 0x55; return b; }},
      {"CRC64 of the data flipped", [&] { Bytes b = good; b[CheckOffset(b)] ^= 0x01; return b; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNoBuffer(c.make(), codecPath_->c_str());
  }
  // Nothing stuck: the same module still decodes the intact payload.
  ExpectDecodes(good, data, codecPath_->c_str());
}

TEST_F(DecompressorModule, ReleasedBufferServesTheNextPieceOnly) {
  // The module keeps one released buffer for the next call; a buffer the caller still holds must
  // never be handed out again or written to.
  const Bytes large = SampleData(3 << 20, 7);
  const Bytes small = SampleData(5000, 8);
  const Bytes other = SampleData(70000, 9);
  DirectCall first = Call(encoder_->Encode(ByteView(large)), codecPath_->c_str());
  ASSERT_TRUE(first.result);
  release_(first.decoded);

  DirectCall held = Call(encoder_->Encode(ByteView(small), 1, kCrc64), codecPath_->c_str());
  ASSERT_TRUE(held.result);
  EXPECT_EQ(held.decoded, first.decoded) << "the released buffer was not reused";
  DirectCall next = Call(encoder_->Encode(ByteView(other)), codecPath_->c_str());
  ASSERT_TRUE(next.result);
  EXPECT_NE(next.decoded, held.decoded);
  ASSERT_EQ(held.decodedLength, small.size());
  EXPECT_EQ(std::memcmp(held.decoded, small.data(), small.size()), 0);
  ASSERT_EQ(next.decodedLength, other.size());
  EXPECT_EQ(std::memcmp(next.decoded, other.data(), other.size()), 0);
  release_(held.decoded);
  release_(next.decoded);  // one more than the module keeps: freed
  // A larger piece than the kept buffer holds gets room of its own.
  ExpectDecodes(encoder_->Encode(ByteView(large)), large, codecPath_->c_str());
}

TEST_F(DecompressorModule, BytesAfterTheStreamAreIgnored) {
  const Bytes data = SampleData(1000, 6);
  Bytes payload = encoder_->Encode(ByteView(data));
  payload.insert(payload.end(), {0, 0, 0, 0, 'x'});
  ExpectDecodes(payload, data, codecPath_->c_str());
}

TEST_F(DecompressorModule, PieceLargerThanTheLimitGivesNoBuffer) {
  const Bytes overLimit(format::module_payload::kMaxPiece + 1, 0);
  ExpectNoBuffer(encoder_->Encode(ByteView(overLimit), 0), codecPath_->c_str());
}

TEST_F(DecompressorModule, CodecLibraryOnlyFromAFullPathThatHasIt) {
  const Bytes data = SampleData(1000, 4);
  const Bytes payload = encoder_->Encode(ByteView(data));
  const std::string player = ExtractModule(moduletest::kPlayer);
  const std::string missing = moduletest::TempFolder() + "no-such-codec.dll";
  const struct {
    const char* what;
    const char* path;
  } cases[] = {
      {"no path", nullptr},
      {"empty path", ""},
      {"bare name", "liblzma-5.dll"},
      {"relative path", "codec\\liblzma-5.dll"},
      {"file that does not exist", missing.c_str()},
      {"DLL without the codec's functions", player.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNoBuffer(payload, c.path);
  }
  ExpectDecodes(payload, data, codecPath_->c_str());
}

TEST_F(DecompressorModule, AnotherCodecPathReplacesTheLoadedLibrary) {
  const Bytes data = SampleData(1000, 5);
  const Bytes payload = encoder_->Encode(ByteView(data));
  const std::string first = ExtractModule(moduletest::kCodec);
  const std::string second = ExtractModule(moduletest::kCodec);
  ExpectDecodes(payload, data, first.c_str());
  EXPECT_TRUE(IsLoaded(first));
  ExpectDecodes(payload, data, second.c_str());
  EXPECT_FALSE(IsLoaded(first));
  EXPECT_TRUE(IsLoaded(second));
}

// The compact payloads pkgtool writes now (format/ModulePayload.h), through its own encoder.
std::vector<Bytes> EncodeRun(const std::vector<Bytes>& pieces) {
  std::vector<ByteView> views;
  for (const Bytes& piece : pieces) views.emplace_back(piece);
  return pkgtool::EncodeModuleRun(views);
}

// Random-looking bytes, which LZMA2 cannot shrink.
Bytes Noise(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

TEST_F(DecompressorModule, CompactRunDecodesPieceByPiece) {
  const std::vector<Bytes> pieces = {SampleData(2 << 20, 21), SampleData(2 << 20, 22), Noise(1 << 20, 23),
                                     SampleData(300000, 24), SampleData(5000, 25)};
  const std::vector<Bytes> payloads = EncodeRun(pieces);
  // fresh, continued, stored, fresh, continued
  const std::uint8_t kinds[] = {0x02, 0x03, 0x01, 0x02, 0x03};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(payloads[i][0], kinds[i]);
    ExpectDecodes(payloads[i], pieces[i], codecPath_->c_str());
  }
  // An xz stream of an earlier package between runs, and a new run after it.
  ExpectDecodes(encoder_->Encode(ByteView(pieces[0]), 6, kCrc32), pieces[0], codecPath_->c_str());
  const std::vector<Bytes> again = EncodeRun({pieces[3], pieces[4]});
  ExpectDecodes(again[0], pieces[3], codecPath_->c_str());
  ExpectDecodes(again[1], pieces[4], codecPath_->c_str());
}

TEST_F(DecompressorModule, StoredPayloadWrittenByHandDecodes) {
  // | 01 | size 9 | CRC-32 of "123456789" (CBF43926) | the bytes |
  const Bytes payload = {0x01, 9, 0, 0, 0, 0x26, 0x39, 0xF4, 0xCB, '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  ExpectDecodes(payload, Bytes(payload.begin() + 9, payload.end()), codecPath_->c_str());
  Bytes wrongCrc = payload;
  wrongCrc[5] ^= 1;
  ExpectNoBuffer(wrongCrc, codecPath_->c_str());
}

TEST_F(DecompressorModule, ContinuedPieceWithoutItsPredecessorGivesNoBuffer) {
  const std::vector<Bytes> pieces = {SampleData(400000, 31), SampleData(400000, 32), SampleData(400000, 33)};
  const std::vector<Bytes> runA = EncodeRun(pieces);
  const std::vector<Bytes> runB = EncodeRun({SampleData(300000, 34), SampleData(300000, 35)});
  ASSERT_EQ(runA[1][0], 0x03);
  ASSERT_EQ(runA[2][0], 0x03);
  Bytes damaged = runA[0];
  damaged[damaged.size() / 2] ^= 0x40;
  const std::string otherCodec = ExtractModule(moduletest::kCodec);
  const struct {
    const char* what;
    std::vector<Bytes> before;     // decoded first, successfully unless `beforeFails`
    bool beforeFails;
    const char* codec;             // for the continued piece
    Bytes next;
  } cases[] = {
      {"first call", {}, false, codecPath_->c_str(), runA[1]},
      {"after another run's piece", {runB[0]}, false, codecPath_->c_str(), runA[1]},
      {"skipping a piece", {runA[0]}, false, codecPath_->c_str(), runA[2]},
      {"after an xz stream", {runA[0], encoder_->Encode(ByteView(pieces[0]))}, false, codecPath_->c_str(), runA[1]},
      {"after a damaged predecessor", {damaged}, true, codecPath_->c_str(), runA[1]},
      {"through another codec library", {runA[0]}, false, otherCodec.c_str(), runA[1]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh module for each case: a run starts from nothing.
    TearDown();
    SetUp();
    for (const Bytes& payload : c.before) {
      DirectCall call = Call(payload, codecPath_->c_str());
      EXPECT_EQ(call.result, c.beforeFails ? FALSE : TRUE);
      release_(call.decoded);
    }
    ExpectNoBuffer(c.next, c.codec);
  }
  // The run in order still decodes, after all that.
  for (std::size_t i = 0; i < pieces.size(); ++i) ExpectDecodes(runA[i], pieces[i], codecPath_->c_str());
}

TEST_F(DecompressorModule, DamagedCompactPayloadGivesNoBuffer) {
  const Bytes data = SampleData(300000, 41);
  const std::vector<Bytes> run = EncodeRun({data, data});
  const Bytes fresh = run[0];
  const Bytes stored = EncodeRun({Noise(5000, 42)})[0];
  ASSERT_EQ(stored[0], 0x01);
  const auto changed = [](Bytes payload, std::size_t at, std::uint8_t flip) {
    payload[at] ^= flip;
    return payload;
  };
  const auto cut = [](const Bytes& payload, std::size_t size) { return Bytes(payload.begin(), payload.begin() + size); };
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"header cut short", cut(fresh, 8)},
      {"fresh header without its dictionary", cut(fresh, 9)},
      {"unknown kind", changed(fresh, 0, 0x04)},
      {"dictionary property beyond 40", [&] { Bytes b = fresh; b[9] = 41; return b; }()},
      {"dictionary beyond 64 MiB", [&] { Bytes b = fresh; b[9] = 39; return b; }()},
      {"truncated", cut(fresh, fresh.size() - 1)},
      {"cut in half", cut(fresh, fresh.size() / 2)},
      {"a byte more", [&] { Bytes b = fresh; b.push_back(0x05); return b; }()},
      {"size one more", changed(fresh, 1, 0x01)},
      {"size beyond the module's limit", changed(fresh, 4, 0x10)},
      {"CRC-32 flipped", changed(fresh, 5, 0x01)},
      {"LZMA2 data flipped", changed(fresh, fresh.size() / 2, 0x10)},
      {"stored piece truncated", cut(stored, stored.size() - 1)},
      {"stored byte flipped", changed(stored, 100, 0x01)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNoBuffer(c.payload, codecPath_->c_str());
  }
  ExpectDecodes(fresh, data, codecPath_->c_str());
}

// Primed pieces decode against the primer in the module's own resource, which pkgtool writes
// into the module's copy; the module as built carries an empty one.
TEST_F(DecompressorModule, PrimedPieceDecodesAgainstTheModulesOwnPrimer) {
  const Bytes primer = SampleData(40000, 51);
  const Bytes text = SampleData(30000, 52);
  const std::vector<Bytes> run = pkgtool::EncodeModuleRun({ByteView(text), ByteView(text)}, pkgtool::PrimerFor(ByteView(primer)));
  ASSERT_EQ(run[0][0], 0x04);
  ASSERT_EQ(run[1][0], 0x03);
  const std::string built = moduletest::ResourceBytes(moduletest::kDecompressor);
  const auto withPrimer = [&](const Bytes& carried) {
    const Bytes image = pkgtool::WithPrimer(Bytes(built.begin(), built.end()), carried);
    const std::string path = moduletest::NewTempName("unmxzip-primed", ".dll");
    WriteBytes(path, image);
    return path;
  };
  Bytes other = primer;
  other[7] ^= 1;
  const std::string primed = withPrimer(primer);
  const std::string otherPrimer = withPrimer(other);
  // The fixture's module is the one as built: no primer.
  ExpectNoBuffer(run[0], codecPath_->c_str());
  for (const std::string& path : {primed, otherPrimer}) {
    HMODULE module = LoadLibraryW(wintext::ToWide(path).c_str());
    ASSERT_NE(module, nullptr);
    const auto unzip = reinterpret_cast<UnMxZipBuffFunction>(reinterpret_cast<void*>(GetProcAddress(module, "unMxZipBuff")));
    const auto release = reinterpret_cast<FreeMxZipBuffFunction>(reinterpret_cast<void*>(GetProcAddress(module, "FreeMxZipBuff")));
    const bool matches = path == primed;
    SCOPED_TRACE(matches ? "its own primer" : "another primer");
    for (std::size_t i = 0; i < run.size(); ++i) {
      void* decoded = nullptr;
      DWORD decodedLength = 0;
      const BOOL result = unzip(run[i].data(), static_cast<DWORD>(run[i].size()), &decoded, &decodedLength, codecPath_->c_str());
      // With another primer the primed piece fails, and the continued one has no predecessor.
      EXPECT_EQ(result != FALSE, matches);
      if (matches) {
        ASSERT_EQ(decodedLength, text.size());
        EXPECT_EQ(std::memcmp(decoded, text.data(), text.size()), 0);
      }
      release(decoded);
    }
    FreeLibrary(module);
    moduletest::DeleteTempFile(path);
  }
}

// TZipDLL's side: which modules it loads, what it calls, and what it releases.
class ZipDllDecompressor : public ::testing::Test {
 protected:
  struct FakeState {
    LONG unzipCalls;
    LONG releaseCalls;
    LONG startCalls;
    LONG stopCalls;
    LONG resumeCalls;
    void(WINAPI* notification)(void*);
    void* context;
    char codecPath[MAX_PATH];
    char playPath[MAX_PATH];
  };
  // A reference of the test's own, to read the fake's counters.
  struct FakeModule {
    explicit FakeModule(const std::string& path) : module(LoadLibraryW(wintext::ToWide(path).c_str())) {}
    ~FakeModule() { FreeLibrary(module); }
    FakeState& State() const {
      auto get = reinterpret_cast<FakeState*(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(module, "GetFakeState")));
      return *get();
    }
    HMODULE module;
  };
};

TEST_F(ZipDllDecompressor, ModulesLoadOnlyFromAFullPath) {
  // A copy under a bare name in the current folder, where Windows would find it.
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  const std::string folder = moduletest::TempFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(wintext::ToWide(folder).c_str()));
  moduletest::WriteFileBytes(folder + "bare-unmxzip.dll", moduletest::ResourceBytes(moduletest::kDecompressor));
  for (const char* path : {"bare-unmxzip.dll", ".\\bare-unmxzip.dll", "", "C:\\no-such-folder\\unmxzip.dll"}) {
    SCOPED_TRACE(path);
    TZipDLL zip;
    zip.LoadDecompressor(path);
    zip.LoadPlayer(path);
    EXPECT_FALSE(zip.DecompressorLoaded());
    EXPECT_FALSE(zip.PlayerLoaded());
    const std::uint8_t payload[1] = {0};
    EXPECT_THROW(zip.UnzipBuff(payload, 1, "C:\\codec.dll"), DecompressError);
  }
  SetCurrentDirectoryW(previous);
  EXPECT_FALSE(IsLoaded(folder + "bare-unmxzip.dll"));
  moduletest::DeleteTempFile(folder + "bare-unmxzip.dll");
}

TEST_F(ZipDllDecompressor, NullBufferIsADamagedPackage) {
  TZipDLL zip;
  zip.LoadDecompressor(ExtractModule(moduletest::kDecompressor));
  const std::uint8_t garbage[] = "not an xz stream";
  try {
    zip.UnzipBuff(garbage, sizeof garbage, ExtractModule(moduletest::kCodec));
    ADD_FAILURE() << "no error";
  } catch (const DecompressError& error) {
    EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
  }
}

TEST_F(ZipDllDecompressor, DecompressorWithoutTheExportIsNotCalled) {
  TZipDLL zip;
  zip.LoadDecompressor(ExtractModule(moduletest::kPlayer));
  ASSERT_TRUE(zip.DecompressorLoaded());
  const std::uint8_t payload[1] = {0};
  try {
    zip.UnzipBuff(payload, 1, "C:\\codec.dll");
    ADD_FAILURE() << "no error";
  } catch (const DecompressError& error) {
    EXPECT_NE(std::string(error.what()).find("unMxZipBuff"), std::string::npos) << error.what();
  }
}

TEST_F(ZipDllDecompressor, BufferGoesBackThroughTheModulesReleaseFunction) {
  const std::string fake = ExtractModule(moduletest::kFakeFull);
  FakeModule own(fake);
  const std::string codec = "C:\\\xD6\xD0\xCE\xC4\\codec.dll";  // GBK, handed on unchanged
  {
    TZipDLL zip;
    zip.LoadDecompressor(fake);
    const std::uint8_t payload[] = {1, 2, 3};
    const DecodedPiece piece = zip.UnzipBuff(payload, 3, codec);
    ASSERT_EQ(piece.Size(), 3u);
    EXPECT_EQ(piece.Data()[2], 3);
    EXPECT_EQ(own.State().releaseCalls, 0);
  }
  EXPECT_EQ(own.State().unzipCalls, 1);
  EXPECT_EQ(own.State().releaseCalls, 1);
  EXPECT_EQ(std::string(own.State().codecPath), codec);
}

TEST_F(ZipDllDecompressor, PieceKeepsItsModuleLoadedUntilReleased) {
  const std::string fake = ExtractModule(moduletest::kFakeFull);
  std::unique_ptr<DecodedPiece> piece;
  {
    TZipDLL zip;
    zip.LoadDecompressor(fake);
    const std::uint8_t payload[] = {7};
    piece = std::make_unique<DecodedPiece>(zip.UnzipBuff(payload, 1, "C:\\codec.dll"));
  }
  EXPECT_TRUE(IsLoaded(fake));
  piece.reset();
  EXPECT_FALSE(IsLoaded(fake));
}

TEST_F(ZipDllDecompressor, BufferOfAModuleWithoutReleaseFunctionIsLeftAlone) {
  const std::string fake = ExtractModule(moduletest::kFakeBare);
  TZipDLL zip;
  zip.LoadDecompressor(fake);
  const std::uint8_t payload[] = {9, 8, 7, 6};
  for (int round = 0; round < 2; ++round) {
    const DecodedPiece piece = zip.UnzipBuff(payload, 4, "C:\\codec.dll");
    ASSERT_EQ(piece.Size(), 4u);
    // The module's static buffer: still valid, and handed out again, after the first release.
    EXPECT_EQ(std::memcmp(piece.Data(), payload, 4), 0);
  }
}

}  // namespace
