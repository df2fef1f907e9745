// What a build leaves on disk when it cannot finish: no partial output after an interruption or
// a thread that cannot start, and no data volume of an older build beside a new disc set.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "PkgtoolTestSupport.h"
#include "ThreadBudget.h"

using nlohmann::json;
using pkgtool_test::ScratchFolder;

namespace {

// Bytes that do not compress, so a build of them takes a while.
format::Bytes NoiseBytes(std::size_t size) {
  format::Bytes bytes(size);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::uint8_t& byte : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<std::uint8_t>(state >> 56);
  }
  return bytes;
}

// A manifest carrying no modules, with one file record per source given.
void WriteManifest(const std::filesystem::path& path, const std::vector<std::string>& sources) {
  json files = json::array();
  for (const std::string& source : sources) {
    files.push_back({{"FileName", "C:\\app\\" + source}, {"DestDir", "操作系统\\默认安装文件夹"}, {"Source", source}});
  }
  const json manifest = {
      {"Settings", pkgtool_test::InstallFolderSettings()},
      {"Files", files},
      {"Modules", {{"Decompressor", ""}, {"CodecLibrary", ""}, {"Player", ""}, {"Uninstaller", ""}}},
  };
  pkgtool_test::WriteText(path, manifest.dump());
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HoldsTemporaryOutput(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// SIGTERM and SIGINT in the middle of a build: the temporary output goes, and a disc folder the
// build made goes with it; pkgtool ends by the signal.
TEST(PkgtoolOutput, InterruptedBuildLeavesNothing) {
  ScratchFolder sources;
  pkgtool_test::WriteFile(sources / "noise.bin", NoiseBytes(48u << 20));
  WriteManifest(sources / "m.json", {"noise.bin"});
  const struct {
    const char* name;
    int signalNumber;
    std::vector<std::string> options;
  } cases[] = {
      {"appended, SIGTERM", SIGTERM, {}},
      {"appended, SIGINT", SIGINT, {}},
      {"disc, SIGTERM", SIGTERM, {"--disc", "--volume-size", "16M"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder output;
    std::vector<std::string> arguments = {PKGTOOL_PATH, "build", (sources / "m.json").string(), "-o",
                                          (output / "out" / "setup.bin").string(), "--no-stub", "--method", "2",
                                          "--threads", "1"};
    if (!c.options.empty()) arguments[4] = (output / "out").string();
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    if (c.options.empty()) std::filesystem::create_directories(output / "out");
    const int pid = pkgtool_test::StartProgram(arguments, output / "stdout", output / "stderr");
    bool started = false;
    for (int i = 0; i < 500 && !started; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      started = HoldsTemporaryOutput(output / "out");
    }
    ASSERT_TRUE(started) << "the build wrote no temporary output";
    kill(pid, c.signalNumber);
    EXPECT_EQ(pkgtool_test::WaitForProgram(pid), 128 + c.signalNumber);
    if (c.options.empty()) {
      EXPECT_EQ(Names(output / "out"), std::vector<std::string>());
    } else {
      EXPECT_FALSE(std::filesystem::exists(output / "out")) << "the disc folder made for the build stayed";
    }
  }
}

// A helper thread that cannot start (here: too little address space for its stack) ends the
// build with a message, no crash and no output.
TEST(PkgtoolOutput, ThreadThatCannotStartIsAClearError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit this test sets";
#endif
  ScratchFolder folder;
  std::vector<std::string> sources;
  for (int i = 0; i < 130; ++i) {
    sources.push_back("f" + std::to_string(i) + ".txt");
    pkgtool_test::WriteText(folder / sources.back(), "small file " + std::to_string(i));
  }
  WriteManifest(folder / "m.json", sources);
  const std::string build = pkgtool_test::ShellQuote(PKGTOOL_PATH) + " build " +
                            pkgtool_test::ShellQuote((folder / "m.json").string()) + " -o " +
                            pkgtool_test::ShellQuote((folder / "p.bin").string()) + " --no-stub --threads 64";
  // 64 thread stacks of 8 MiB do not fit in 200 MiB.
  const pkgtool_test::ProgramResult result =
      pkgtool_test::RunProgram({"sh", "-c", "ulimit -s 8192 && ulimit -v 204800 && exec " + build});
  EXPECT_EQ(result.status, 5) << result.err;
  EXPECT_NE(result.err.find("pkgtool: cannot build the package: cannot start compression thread "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("choose fewer with --threads"), std::string::npos) << result.err;
  EXPECT_EQ(Names(folder.Path()).size(), sources.size() + 1) << "output left behind";
}

// A disc set built again with fewer volumes: the older set's volumes above the new last one go;
// other files of the folder stay.
TEST(PkgtoolOutput, DiscRebuildRemovesOlderVolumesBeyondItsOwn) {
  ScratchFolder folder;
  // Four files of 700 KiB: one a volume of 1 MiB, all four in one of 8 MiB.
  for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) pkgtool_test::WriteFile(folder / name, NoiseBytes(700u << 10));
  WriteManifest(folder / "m.json", {"a.bin", "b.bin", "c.bin", "d.bin"});
  const std::string disc = (folder / "disc").string();
  auto buildDisc = [&](const char* volumeSize) {
    return pkgtool_test::RunProgram({PKGTOOL_PATH, "build", (folder / "m.json").string(), "-o", disc, "--no-stub",
                                     "--method", "0", "--disc", "--volume-size", volumeSize, "--quiet"});
  };
  ASSERT_EQ(buildDisc("1M").status, 0);
  EXPECT_EQ(Names(disc), (std::vector<std::string>{"Data_0001.dat", "Data_0002.dat", "Data_0003.dat",
                                                   "Data_0004.dat", "_Setup.dat"}));
  // What the folder holds besides: the user's notes, a name the installer never reads, and a
  // volume in other letter case, which Windows would open all the same.
  std::filesystem::rename(folder / "disc/Data_0004.dat", folder / "disc/data_0004.DAT");
  pkgtool_test::WriteText(folder / "disc/notes.txt", "mine");
  pkgtool_test::WriteText(folder / "disc/Data_02.dat", "not a volume name");

  const pkgtool_test::ProgramResult again = buildDisc("8M");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Names(disc), (std::vector<std::string>{"Data_0001.dat", "Data_02.dat", "_Setup.dat", "notes.txt"}));
  const pkgtool_test::ProgramResult verify =
      pkgtool_test::RunProgram({PKGTOOL_PATH, "verify", (folder / "disc/_Setup.dat").string()});
  EXPECT_EQ(verify.status, 0) << verify.err;
}

// Without --threads: one per processor, as many as half the free memory holds, at least one.
TEST(ThreadBudget, DefaultFollowsProcessorsAndFreeMemory) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const struct {
    unsigned processors;
    std::uint64_t memory;
    std::uint8_t method;
    unsigned threads;
  } cases[] = {
      {8, 0, 2, 8},                 // free memory unknown: the processors decide
      {0, 0, 1, 1},                 // processors unknown
      {200, 0, 1, pkgtool::kMaxThreads},
      {8, 64 * 1024 * kMiB, 2, 8},  // plenty
      {8, 1024 * kMiB, 2, 3},       // 512 MiB for threads of about 164 MiB
      {8, 1024 * kMiB, 1, 8},       // method 1 needs far less per thread
      {8, 100 * kMiB, 2, 1},        // never none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pkgtool::DefaultThreadCount(c.processors, c.memory, c.method), c.threads)
        << c.processors << " processors, " << c.memory / kMiB << " MiB, method " << int(c.method);
  }
}
