# Precompiled headers. The Windows, GDI+ and standard headers are about half of
# what compiling a file of ours costs; they are compiled once per build folder
# instead, into one precompiled header (kestrova_pch) that every target of ours
# uses: Wexa, kestrova_core, Kestrova, the test programs, their helpers and the
# benchmarks. It is made by a target of its own that defines nothing: a
# precompiled header records the macros defined when it was made, so one made
# with WEXA_BUILD (Wexa) or TEST_SOURCE_DIR (a test program) would serve no other
# target. A target using it may define macros these headers never test
# (WEXA_BUILD, TEST_SOURCE_DIR, GoogleTest's); one that changes what they see is
# refused (-Winvalid-pch, an error with -Werror). A file that includes
# <winsock2.h>, which must come before <windows.h>, is compiled without it.
# The standard strings stay out of it, and with them <functional>, <map>, <mutex>
# and GoogleTest, which bring them: GCC 12 does not keep the standard library's
# diagnostic pragmas in a precompiled header, and reports a false -Warray-bounds
# from inside the inlined wide-string copy when std::basic_string comes from one.
# ccache caches it when its sloppiness allows (scripts/build sets it): the header
# a build makes comes back from the cache byte for byte, so the files that use it
# hit the cache too, in any build folder and checkout (cmake/pch-compile keeps the
# folder's previous header out of the key).
# KESTROVA_PCH=OFF compiles every file with its own includes only (it shows a
# file that forgets an include the precompiled header gave it).
option(KESTROVA_PCH "Compile the common headers once per build folder" ON)

if(KESTROVA_PCH)
  set(stub ${CMAKE_BINARY_DIR}/pch/pch_owner.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Owns the precompiled header; compiles nothing else.\n")
  add_library(kestrova_pch OBJECT ${stub})
  target_include_directories(kestrova_pch PRIVATE ${CMAKE_SOURCE_DIR}/wexa/include)
  target_precompile_headers(kestrova_pch PRIVATE <windows.h> <WexaGdiplus.h> <algorithm>
    <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <memory> <utility> <vector>)
  set_target_properties(kestrova_pch PROPERTIES CXX_COMPILER_LAUNCHER
    "${CMAKE_SOURCE_DIR}/cmake/pch-compile;${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()

# kestrova_use_pch(TARGET...): the targets' C++ files use the precompiled header,
# except those that include <winsock2.h>.
function(kestrova_use_pch)
  if(NOT KESTROVA_PCH)
    return()
  endif()
  foreach(t ${ARGN})
    target_precompile_headers(${t} REUSE_FROM kestrova_pch)
    get_target_property(srcs ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(f ${srcs})
      if(NOT IS_ABSOLUTE ${f})
        set(f ${dir}/${f})
      endif()
      if(f MATCHES "\\.(cpp|cc|cxx)$" AND EXISTS ${f})
        file(STRINGS ${f} winsock REGEX "^#include <winsock2\\.h>")
        if(winsock)
          set_source_files_properties(${f} TARGET_DIRECTORY ${t}
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
