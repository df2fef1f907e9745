// What std::terminate calls in setup.exe. The runtime's default handler prints the name of the
// exception that escaped to standard error and then aborts; for that it links the C++ name
// demangler and part of stdio, about 50 KB of every installer. setup shows no standard error
// (a console it borrows from its parent gets its own messages), and every exception it throws is
// caught where the run starts, so an escaped one is a bug that aborts just the same without the
// name. Defining the handler here keeps the runtime's from being linked.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
