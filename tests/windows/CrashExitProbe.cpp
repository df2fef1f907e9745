// crash_exit_probe fault|throw: sets the crash exit with code 7, then crashes as asked (a write
// through a null pointer, or a C++ exception nobody catches). The tests expect exit code 7 and
// the line naming the error on standard error, not what Windows or Wine report for a crash.
#include <cstring>
#include <stdexcept>

#include "win32/CrashExit.h"

int main(int argc, char** argv) {
  crashexit::Install(7, "crash_exit_probe");
  if (argc > 1 && std::strcmp(argv[1], "throw") == 0) throw std::runtime_error("nobody catches this");
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
