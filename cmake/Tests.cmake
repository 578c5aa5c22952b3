# GoogleTest, cross-built from Debian's sources.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()

# Shared test helpers (simulated devices, window and pixel helpers).
file(GLOB_RECURSE TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
set(TEST_GDIPLUS_ENV ${CMAKE_SOURCE_DIR}/tests/support/GdiplusEnvironment.cpp)
set(TEST_WINDOW_CHECK ${CMAKE_SOURCE_DIR}/tests/support/WindowLeakCheck.cpp)
list(REMOVE_ITEM TEST_SUPPORT_SOURCES ${TEST_GDIPLUS_ENV} ${TEST_WINDOW_CHECK})
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_support PUBLIC kestrova_core Wexa gmock gtest)
# GDI+ started once for a whole test program (GdiplusEnvironment.h): an object,
# so that its global test environment registers itself in every program linking it.
add_library(test_gdiplus_env OBJECT ${TEST_GDIPLUS_ENV})
target_link_libraries(test_gdiplus_env PUBLIC test_support)
# After each test, a window of the library's left alive with an object behind
# it fails the test (WindowLeakCheck.cpp): an object, so that its listener
# installs itself in every test program.
add_library(test_window_check OBJECT ${TEST_WINDOW_CHECK})
target_link_libraries(test_window_check PUBLIC test_support)
kestrova_use_pch(test_support test_gdiplus_env test_window_check)

# The local HTTPS update server several test programs start, compiled once: its
# helper trusts a certificate (crypt32) and finds a closed port (ws2_32).
set(TEST_UPDATE_SERVER ${CMAKE_SOURCE_DIR}/tests/services/update/UpdateTestServer.cpp)
add_library(test_update_server STATIC ${TEST_UPDATE_SERVER})
target_include_directories(test_update_server PUBLIC ${CMAKE_SOURCE_DIR}/tests/services/update)
target_compile_definitions(test_update_server PRIVATE PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(test_update_server PUBLIC test_support crypt32 ws2_32)

# Every folder below tests/ holding files named *_test.cpp is one test executable
# (one Wine process, one CTest entry) named after its path: tests/services/hid -> services_hid_test.
# The folder's other .cpp files are linked in too. A main.cpp replaces gtest_main.
# Every program outside tests/services/ runs with GDI+ started (test_gdiplus_env)
# unless its test.cmake sets TEST_WITHOUT_GDIPLUS.
# An optional test.cmake in the folder can set properties on ${TEST_TARGET}.
# A program whose test.cmake asks to run alone (RUN_SERIAL: it reads the screen,
# injects input, takes the activation or shows a tray icon) instead asks for a
# display of its own: CTest hands it one of the slots scripts/with-wine prepares
# (a virtual display and a copy of the Wine prefix), and scripts/wine-test starts
# it there, so such programs run side by side. A program that times what it
# measures, or plays sound through the shared sound server, sets TEST_KEEP_SERIAL
# in its test.cmake and still runs alone.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-test)
file(GLOB_RECURSE TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
# A new test.cmake also makes the build configure again.
file(GLOB_RECURSE TEST_SETTINGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/test.cmake)
# A test folder's files are compiled together, up to eight in one unit
# (<build>/test-units/): the Windows, GDI+, GoogleTest and standard headers that
# each of them includes (about 190,000 lines) are then read once per unit instead
# of once per file. So names at file scope (anonymous namespaces, static functions
# and variables, using-declarations) differ between the files of one folder, and
# a test fixture sits in a named namespace, never an anonymous one (GCC warns of
# a test class whose base has internal linkage once the file is included by a
# unit). A unit names its files relative to itself, so that its text, and so its
# compiler-cache entry, is the same in every checkout (CMake's own unity build
# names them by absolute path). KESTROVA_TEST_UNITS=OFF compiles file by file.
option(KESTROVA_TEST_UNITS "Compile each test folder's files together, up to eight in one unit" ON)
function(kestrova_test_units target out_var)
  set(files ${ARGN})
  list(SORT files)
  set(dir ${CMAKE_BINARY_DIR}/test-units)
  set(units "")
  set(count 0)
  set(index 0)
  # Windows Sockets 2 must come before <windows.h>, which a file earlier in the
  # unit may have included: a folder that uses it has it first in every unit.
  set(head "")
  foreach(f ${files})
    file(STRINGS ${f} winsock REGEX "^#include <winsock2\\.h>")
    if(winsock)
      set(head "#include <winsock2.h>\n")
    endif()
  endforeach()
  set(text "${head}")
  foreach(f ${files})
    file(RELATIVE_PATH rel ${dir} ${f})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL 8)
      file(CONFIGURE OUTPUT ${dir}/${target}_${index}.cpp CONTENT "${text}")
      list(APPEND units ${dir}/${target}_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(text "${head}")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/${target}_${index}.cpp CONTENT "${text}")
    list(APPEND units ${dir}/${target}_${index}.cpp)
  endif()
  set(${out_var} ${units} PARENT_SCOPE)
endfunction()

set(TEST_DIRS "")
foreach(f ${TEST_FILES})
  get_filename_component(d ${f} DIRECTORY)
  list(APPEND TEST_DIRS ${d})
endforeach()
list(REMOVE_DUPLICATES TEST_DIRS)
foreach(d ${TEST_DIRS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" TEST_TARGET "${rel}_test")
  file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
  list(REMOVE_ITEM srcs ${TEST_UPDATE_SERVER})
  if(KESTROVA_TEST_UNITS)
    kestrova_test_units(${TEST_TARGET} srcs ${srcs})
  endif()
  add_executable(${TEST_TARGET} ${srcs})
  # The tests' own code at -O2, not the release's -O3: it is two fifths of a
  # fresh build's compiling, and -O3 made it an eighth longer for code that only
  # drives the program. GCC's warnings that look at the code's flow are all
  # active at -O2; what the tests run (the program, the library, the helpers)
  # stays as the release builds it.
  target_compile_options(${TEST_TARGET} PRIVATE $<$<CONFIG:Release>:-O2>)
  target_link_libraries(${TEST_TARGET} PRIVATE test_support test_window_check)
  if(NOT EXISTS ${d}/main.cpp)
    target_link_libraries(${TEST_TARGET} PRIVATE gtest_main)
  endif()
  target_compile_definitions(${TEST_TARGET} PRIVATE TEST_SOURCE_DIR="${d}"
    PROJECT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${TEST_TARGET} runtime_files)
  kestrova_use_pch(${TEST_TARGET})
  add_test(NAME ${TEST_TARGET} COMMAND ${TEST_TARGET} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${TEST_TARGET} PROPERTIES TIMEOUT 300)
  set(TEST_WITHOUT_GDIPLUS OFF)
  set(TEST_KEEP_SERIAL OFF)
  set(TEST_SHARDS 1)
  if(EXISTS ${d}/test.cmake)
    include(${d}/test.cmake)
  endif()
  get_test_property(${TEST_TARGET} RUN_SERIAL TEST_ALONE)
  if(TEST_ALONE AND NOT TEST_KEEP_SERIAL)
    # Beside others on a busy machine such a program takes longer than alone;
    # its bound only catches a hang (the gallery alone takes 22 min at a load of 30).
    set_tests_properties(${TEST_TARGET} PROPERTIES RUN_SERIAL FALSE RESOURCE_GROUPS display:1
      TIMEOUT 2400)
    set_property(TEST ${TEST_TARGET} APPEND PROPERTY ENVIRONMENT KESTROVA_NEEDS_DISPLAY=1)
  endif()
  if(NOT rel MATCHES "^services/" AND NOT TEST_WITHOUT_GDIPLUS)
    target_link_libraries(${TEST_TARGET} PRIVATE test_gdiplus_env)
  endif()
  # A long program whose test.cmake sets TEST_SHARDS to N runs as N CTest entries
  # side by side (<name>, <name>_2 ... <name>_N), each with its share of the
  # program's tests (GoogleTest's shards) and the program's properties.
  if(TEST_SHARDS GREATER 1)
    set(shard_names ${TEST_TARGET})
    foreach(i RANGE 2 ${TEST_SHARDS})
      add_test(NAME ${TEST_TARGET}_${i} COMMAND ${TEST_TARGET}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      list(APPEND shard_names ${TEST_TARGET}_${i})
    endforeach()
    foreach(property RUN_SERIAL RESOURCE_GROUPS TIMEOUT ENVIRONMENT)
      get_test_property(${TEST_TARGET} ${property} value)
      if(NOT value STREQUAL "NOTFOUND")
        foreach(name ${shard_names})
          set_tests_properties(${name} PROPERTIES ${property} "${value}")
        endforeach()
      endif()
    endforeach()
    set(TEST_SHARD_NAMES_${TEST_TARGET} ${shard_names})
    set(index 0)
    foreach(name ${shard_names})
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${TEST_SHARDS}
        GTEST_SHARD_INDEX=${index})
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
endforeach()

# Once CTest has timed a run it starts the longest programs first; a fresh clone has
# no timings yet, so the longest ones (measured, longest first) are given a cost and
# do not start last (each shard of a program its cost).
set(TEST_LONGEST gallery_test scenarios_pairs_test scenarios_configure_test faults_test
  pages_mainwindow_test mainwnd_window_test pages_effects_test pages_lcd_test wexa_navigation_test
  scenarios_monkey_test mainwnd_devices_test pages_profiles_test scenarios_lifecycle_test
  services_db_test pages_macros_test mainwnd_update_test device_test)
list(LENGTH TEST_LONGEST cost)
foreach(t ${TEST_LONGEST})
  if(NOT DEFINED TEST_SHARD_NAMES_${t})
    set(TEST_SHARD_NAMES_${t} ${t})
  endif()
  foreach(name ${TEST_SHARD_NAMES_${t}})
    if(TEST ${name})
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
  endforeach()
  math(EXPR cost "${cost} - 1")
endforeach()

# Checks on the build host that the generated data agrees with the sources.
add_test(NAME data_sources_check COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/data/sources_check.py)

# Benchmarks: every folder below bench/ is one program that prints figures.
# They are built with everything else but never run by CTest. The .cpp files
# directly in bench/ are the measuring code they share.
file(GLOB BENCH_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
add_library(bench_support STATIC ${BENCH_SUPPORT_SOURCES})
target_include_directories(bench_support PUBLIC ${CMAKE_SOURCE_DIR}/bench)
target_link_libraries(bench_support PUBLIC test_support psapi)
kestrova_use_pch(bench_support)
file(GLOB BENCH_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*/*.cpp
  ${CMAKE_SOURCE_DIR}/bench/*/CMakeLists.txt)
set(BENCH_DIRS "")
foreach(f ${BENCH_FILES})
  get_filename_component(d ${f} DIRECTORY)
  list(APPEND BENCH_DIRS ${d})
endforeach()
list(REMOVE_DUPLICATES BENCH_DIRS)
foreach(d ${BENCH_DIRS})
  if(IS_DIRECTORY ${d})
    if(EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    else()
      get_filename_component(name ${d} NAME)
      file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
      if(srcs)
        add_executable(bench_${name} ${srcs})
        target_link_libraries(bench_${name} PRIVATE bench_support)
        kestrova_use_pch(bench_${name})
      endif()
    endif()
  endif()
endforeach()
