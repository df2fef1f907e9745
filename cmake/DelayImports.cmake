# Delay-loaded system DLLs: the program imports their functions as usual, but Windows loads the
# DLL only when the first of them is called, not when the program starts.
#
# setup uses it for the window and COM libraries. Under Wine a process that has user32 (or a DLL
# that imports it, such as gdi32, ole32 or oleaut32) loaded while Wine's session is still starting
# keeps the session's desktop alive for two seconds after it ends, which a silent install that
# never shows a window would otherwise pay at its end every time.
#
# For each DLL a delay-load import library is made once, at configure time, from the toolchain's
# ordinary import library (same names, same decorations) with dlltool. It is placed in a folder
# that is searched before the toolchain's own, so the target's plain "-luser32" (and the
# compiler's default libraries) resolve to it; other targets keep the ordinary libraries.
# The helper that binds a delayed import on first call (__delayLoadHelper2) is mingw-w64's own.

find_program(MINGW_DLLTOOL NAMES ${MINGW_TRIPLET}-dlltool REQUIRED)
find_program(MINGW_NM NAMES ${MINGW_TRIPLET}-nm REQUIRED)

set(DELAY_IMPORTS_DIR ${CMAKE_BINARY_DIR}/delay-imports)

# Makes DELAY_IMPORTS_DIR/lib<dll>.a for the DLL named `dll` (without ".dll").
function(make_delay_import_library dll)
  set(library ${DELAY_IMPORTS_DIR}/lib${dll}.a)
  if(EXISTS ${library})
    return()
  endif()
  find_file(import_library lib${dll}.a PATHS /usr/${MINGW_TRIPLET}/lib NO_DEFAULT_PATH NO_CACHE REQUIRED)
  execute_process(COMMAND ${MINGW_NM} -g ${import_library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list the symbols of ${import_library}")
  endif()
  # Every function has an import address symbol, "__imp_Name" (64-bit) or "__imp__Name@N"
  # (32-bit stdcall, "__imp__Name" for cdecl); the definition file lists it as "Name" or
  # "Name@N", which dlltool decorates as the toolchain does.
  if(MINGW_TRIPLET MATCHES "^i686")
    set(prefix "__imp__")
    set(kill_at --kill-at)
  else()
    set(prefix "__imp_")
    set(kill_at)
  endif()
  string(REGEX MATCHALL " I ${prefix}[^\n]+" entries "${symbols}")
  set(exports)
  foreach(entry IN LISTS entries)
    string(REPLACE " I ${prefix}" "" name "${entry}")
    list(APPEND exports "${name}")
  endforeach()
  list(REMOVE_DUPLICATES exports)
  if(NOT exports)
    message(FATAL_ERROR "no functions found in ${import_library}")
  endif()
  list(JOIN exports "\n" lines)
  file(MAKE_DIRECTORY ${DELAY_IMPORTS_DIR})
  set(definitions ${DELAY_IMPORTS_DIR}/${dll}.def)
  file(WRITE ${definitions} "LIBRARY ${dll}.dll\nEXPORTS\n${lines}\n")
  # With --kill-at the DLL's undecorated names are what the program asks Windows for, while the
  # linker still matches the decorated ones.
  execute_process(COMMAND ${MINGW_DLLTOOL} ${kill_at} --input-def ${definitions} --dllname ${dll}.dll
                          --output-delaylib ${library}.part
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dlltool could not make the delay-load library for ${dll}.dll")
  endif()
  file(RENAME ${library}.part ${library})
endfunction()

# Has `target` delay-load the given system DLLs (names without ".dll").
function(delay_load_system_dlls target)
  foreach(dll IN LISTS ARGN)
    make_delay_import_library(${dll})
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE ${DELAY_IMPORTS_DIR})
endfunction()
