/*
 * Gives the tests a private place on disk, whole-file reading and writing, and a way to run a
 * program and collect its output. RunProgram joins these: it makes a scratch folder, starts the
 * child with its output going to two files there, waits, and reads both back before the folder is
 * removed. A caller that uses StartProgram directly has to pass the id to WaitForProgram to
 * collect the child. Failing to start, read or write throws, while the child's own failure comes
 * back as a status.
 */
#include "PkgtoolTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pkgtool_test {

ScratchFolder::ScratchFolder() {
  // The process id keeps parallel test processes apart, the counter the folders within one
  // process.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("pkgtool test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // A killed run may have left a folder of this name, as process ids are reused.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int StartProgram(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                 const std::filesystem::path& err) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads its input gets end of file instead of waiting for a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawnp returns the error number, so the message is made from that and not from errno.
  const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failure));
  return pid;
}

int WaitForProgram(int processId) {
  int status = 0;
  // A signal can interrupt the wait, which is then repeated; other errors give -1.
  while (waitpid(processId, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGKILL (9) gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments) {
  ScratchFolder scratch;
  ProgramResult result;
  result.status = WaitForProgram(StartProgram(arguments, scratch / "stdout", scratch / "stderr"));
  const format::Bytes out = ReadFile(scratch / "stdout");
  const format::Bytes err = ReadFile(scratch / "stderr");
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // it's becomes 'it'\''s': close the quotes, add an escaped quote, open them again.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void WriteFile(const std::filesystem::path& path, const format::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, format::Bytes(text.begin(), text.end()));
}

format::Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return format::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

nlohmann::json InstallFolderSettings() {
  return nlohmann::json::array({{{"Section", ""}, {"Key", "产品名称"}, {"Value", "测试"}, {"Kind", 0}},
                                {{"Section", "安装文件夹"}, {"Key", "默认安装路径"}, {"Value", "%PROGRAMFILES%\\%产品名称%"}, {"Kind", 1}}});
}

}  // namespace pkgtool_test
