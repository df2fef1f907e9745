# Compiler settings every target of the project gets through project_target().

add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
if(WARNINGS_AS_ERRORS)
  target_compile_options(project_options INTERFACE -Werror)
endif()

if(WIN32)
  # Unicode Win32 calls only; text is converted explicitly at each call.
  target_compile_definitions(project_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0601)
  # Every Windows program needs nothing but system DLLs.
  target_link_options(project_options INTERFACE -static -static-libgcc -static-libstdc++)
  # The static runtime and the static libraries bring whole objects of which a program uses a
  # part: the linker drops the sections nothing refers to (about 45 KB of setup.exe).
  target_link_options(project_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wl,--gc-sections>)
  # 32-bit: system functions are called by name ("call _MessageBoxW@16"), not through their
  # import pointer ("call *__imp__MessageBoxW@16"). binutils' i686 delay-load libraries leave the
  # address slot of a function reached only through its import pointer at zero (the thunk that
  # loads the DLL is never linked in), so setup's first window call jumped to address 0. A call
  # by name links the thunk; with ordinary import libraries it costs one jump.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_definitions(project_options INTERFACE
      [=[DECLSPEC_IMPORT=__attribute__((visibility("hidden")))]=])
  endif()
endif()

if(ENABLE_SANITIZERS AND NOT WIN32)
  target_compile_options(project_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# The fuzz build: every target's code carries libFuzzer's coverage instrumentation and the
# sanitizers, so that the fuzzers see inside the libraries they drive (not only their own file).
# The fuzz targets add libFuzzer itself at link time (tests/fuzz).
if(BUILD_FUZZERS AND NOT WIN32)
  target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

function(project_target target)
  target_link_libraries(${target} PRIVATE project_options)
endfunction()

# Code that runs once or waits for the user (windows, settings, text routines) is optimised for
# size in the Windows programs that ship: it costs no time that anyone notices, and setup.exe is
# part of every package. The install path (reading chunks, writing files) keeps -O2.
function(size_optimized target)
  if(WIN32)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
  endif()
endfunction()

# Targets whose string literals hold Chinese text link this: sources are UTF-8, and GCC turns their
# narrow literals into GBK bytes, the encoding of every text the installer handles.
add_library(gbk_literals INTERFACE)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(gbk_literals INTERFACE -fexec-charset=GBK)
endif()
