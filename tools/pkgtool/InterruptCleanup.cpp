#include "InterruptCleanup.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace pkgtool {

namespace {

// The registered names. A signal handler may only read what never moves or goes away: the
// names live in a deque that is never shrunk (a build registers a handful), and a slot points at
// one of them or holds nullptr.
constexpr std::size_t kSlots = 64;
std::atomic<const char*> slots[kSlots];
std::mutex registryLock;

std::deque<std::string>& Names() {
  static auto* names = new std::deque<std::string>();  // never destroyed: a handler may run late
  return *names;
}

std::string NativeText(const std::filesystem::path& path) {
#ifdef _WIN32
  return path.u8string();
#else
  return path.native();
#endif
}

#ifdef _WIN32

std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    interrupted = true;
    return TRUE;
  }
  return FALSE;
}

#else

void OnSignal(int signalNumber) {
  // Only async-signal-safe calls: unlink and rmdir. Files first, so that a folder made for the
  // build is empty when its turn comes.
  for (std::atomic<const char*>& slot : slots) {
    if (const char* name = slot.load()) unlink(name);
  }
  for (std::atomic<const char*>& slot : slots) {
    if (const char* name = slot.load()) rmdir(name);
  }
  // The handler was installed to run once: the signal now ends the process as it would have.
  raise(signalNumber);
}

#endif

}  // namespace

void RemoveOutputOnInterrupt() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
#endif
}

void RemoveOnInterrupt(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(registryLock);
  for (std::atomic<const char*>& slot : slots) {
    if (slot.load() != nullptr) continue;
    Names().push_back(NativeText(path));
    slot.store(Names().back().c_str());
    return;
  }
  // More outputs at once than any build writes: the extra one is only not removed on an
  // interruption.
}

void ForgetOnInterrupt(const std::filesystem::path& path) {
  const std::string name = NativeText(path);
  std::lock_guard<std::mutex> lock(registryLock);
  for (std::atomic<const char*>& slot : slots) {
    const char* registered = slot.load();
    if (registered != nullptr && name == registered) {
      slot.store(nullptr);
      return;
    }
  }
}

void ThrowIfInterrupted() {
#ifdef _WIN32
  if (interrupted) throw Interrupted();
#endif
}

}  // namespace pkgtool
