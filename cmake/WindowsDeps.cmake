# Third-party libraries for the Windows targets: zlib from the mingw package, liblzma (DLL) and
# libjpeg-turbo (static) built by scripts/bootstrap, GoogleTest built by scripts/bootstrap.

set(WIN_DEPS "${DEPS_DIR}/${MINGW_TRIPLET}")
foreach(_stamp xz-inline-copies/.done jpeg/.done gtest/.done)
  if(NOT EXISTS "${WIN_DEPS}/${_stamp}")
    message(FATAL_ERROR "${WIN_DEPS}/${_stamp} is missing: run scripts/bootstrap first")
  endif()
endforeach()

# Static zlib: the programs may need nothing but system DLLs (the mingw package also has a
# zlib1.dll import library, which find_package would pick, and which an older cache may hold).
set(ZLIB_USE_STATIC_LIBS ON)
if(ZLIB_LIBRARY_RELEASE MATCHES "\\.dll\\.a$")
  unset(ZLIB_LIBRARY_RELEASE CACHE)
endif()
find_package(ZLIB REQUIRED)

# The codec library is shipped as a DLL inside every package, so it is imported, not linked in
# (scripts/bootstrap says how it is built).
set(_codec "${WIN_DEPS}/xz-inline-copies")
add_library(codec_lzma SHARED IMPORTED GLOBAL)
set_target_properties(codec_lzma PROPERTIES
  IMPORTED_LOCATION "${_codec}/bin/liblzma-5.dll"
  IMPORTED_IMPLIB "${_codec}/lib/liblzma.dll.a"
  INTERFACE_INCLUDE_DIRECTORIES "${_codec}/include")
set(CODEC_DLL "${_codec}/bin/liblzma-5.dll" CACHE INTERNAL "")

add_library(jpeg_static STATIC IMPORTED GLOBAL)
set_target_properties(jpeg_static PROPERTIES
  IMPORTED_LOCATION "${WIN_DEPS}/jpeg/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${WIN_DEPS}/jpeg/include")

set(GTest_DIR "${WIN_DEPS}/gtest/lib/cmake/GTest")
list(APPEND CMAKE_FIND_ROOT_PATH "${WIN_DEPS}/gtest")
find_package(GTest REQUIRED CONFIG)
