/*
 * Turns a crash into one line on the error output and a chosen exit code. Install stores the code
 * and the program's name in globals and registers two handlers, one for unhandled Windows
 * exceptions and one for std::terminate. Each handler fills a Line on its own stack and passes it
 * to End, which writes it and does not return.
 */
#include "win32/CrashExit.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace crashexit {
namespace {

unsigned g_exitCode = 1;
const char* g_programName = "program";

// A fixed buffer filled without the C library: nothing here may allocate or take a lock.
class Line {
 public:
  // Text beyond 256 bytes is dropped without notice. No closing zero is kept, since WriteFile gets
  // the length.
  void Append(const char* text) {
    while (*text != '\0' && length_ < sizeof(text_)) text_[length_++] = *text++;
  }
  void AppendHex(std::uintptr_t value, int digits) {
    Append("0x");
    // Goes from the highest hex digit down: 8 digits start at shift 28, so 5 comes out as
    // 0x00000005.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
      const char digit[2] = {"0123456789ABCDEF"[(value >> shift) & 0xF], '\0'};
      Append(digit);
    }
  }
  void AppendNumber(unsigned value) {
    char digits[12] = {};
    int at = 10;
    // Fills from the right: 42 puts '2' at index 10 and '4' at 9, so the text starts at 9 and ends
    // at the zero in index 11. The body runs once even for 0, which gives "0".
    do {
      digits[at--] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && at >= 0);
    Append(digits + at + 1);
  }
  // To the error output the starter gave the program; a GUI program started without one has none.
  void WriteToStandardError() const {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(error, text_, static_cast<DWORD>(length_), &written, nullptr);
  }

 private:
  char text_[256] = {};
  std::size_t length_ = 0;
};

[[noreturn]] void End(const Line& line) {
  line.WriteToStandardError();
  TerminateProcess(GetCurrentProcess(), g_exitCode);
  for (;;) Sleep(INFINITE);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  Line line;
  line.Append(g_programName);
  line.Append(": unexpected error ");
  const EXCEPTION_RECORD* record = pointers != nullptr ? pointers->ExceptionRecord : nullptr;
  line.AppendHex(record != nullptr ? record->ExceptionCode : 0, 8);
  line.Append(" at ");
  line.AppendHex(reinterpret_cast<std::uintptr_t>(record != nullptr ? record->ExceptionAddress : nullptr),
                 static_cast<int>(sizeof(void*) * 2));
  line.Append("; ended with exit code ");
  line.AppendNumber(g_exitCode);
  line.Append("\r\n");
  End(line);
}

[[noreturn]] void OnTerminate() {
  Line line;
  line.Append(g_programName);
  line.Append(": unexpected error (an exception nobody caught); ended with exit code ");
  line.AppendNumber(g_exitCode);
  line.Append("\r\n");
  End(line);
}

}  // namespace

void Install(unsigned exitCode, const char* programName) {
  g_exitCode = exitCode;
  g_programName = programName;
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);
}

}  // namespace crashexit
