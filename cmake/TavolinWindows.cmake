# The Windows build: cross-compiled with cmake/mingw-w64-x86_64.cmake, tested under Wine.
# No Qt, no libcurl and no pkg-config here: the libraries that the Windows programs and their tests
# need are built from source for the target, and the test programs run through the Wine runner.
if(TAVOLIN_SANITIZE)
  message(FATAL_ERROR "mingw-w64 has no sanitizers: configure the Windows build with "
                      "-DTAVOLIN_SANITIZE=OFF")
endif()
if(TAVOLIN_BUILD_FUZZ)
  message(FATAL_ERROR "The fuzz targets are built on Linux only")
endif()

# The manifest and other resources of the programs.
enable_language(RC)

set(TAVOLIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources (Debian package googletest), built for the target")
set(TAVOLIN_HTTPLIB_SOURCE_DIR ${CMAKE_BINARY_DIR}/src/cpp-httplib CACHE PATH
    "Unpacked cpp-httplib source package (the single full header httplib.h)")
set(TAVOLIN_BENCHMARK_SOURCE_DIR ${CMAKE_BINARY_DIR}/src/benchmark CACHE PATH
    "Unpacked Google Benchmark source package")

# Third-party code is built without our warning options (they are added after this file).
if(TAVOLIN_BUILD_TESTS)
  if(NOT EXISTS ${TAVOLIN_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not in ${TAVOLIN_GTEST_SOURCE_DIR} "
                        "(scripts/windows.sh installs them)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # It names its targets GTest::gtest, GTest::gmock, GTest::gtest_main as the host's package does.
  add_subdirectory(${TAVOLIN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

if(TAVOLIN_BUILD_BENCH)
  if(NOT EXISTS ${TAVOLIN_BENCHMARK_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "Google Benchmark's sources are not in ${TAVOLIN_BENCHMARK_SOURCE_DIR} "
                        "(scripts/windows.sh fetches them)")
  endif()
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_INSTALL_DOCS OFF CACHE BOOL "" FORCE)
  # Debian's source takes its version from the build, not from git: "0.0.0" means project()'s.
  set(GIT_VERSION 0.0.0)
  add_subdirectory(${TAVOLIN_BENCHMARK_SOURCE_DIR} ${CMAKE_BINARY_DIR}/benchmark EXCLUDE_FROM_ALL)
  # Its Windows system query (1.7.1) mixes TCHAR with char and builds only without UNICODE.
  target_compile_options(benchmark PRIVATE -UUNICODE -U_UNICODE)
endif()

# The full single header of cpp-httplib (Debian's binary package has only a split Linux build), for
# the sample site's server: the demo, the tests and the benchmarks need it, the program does not.
if(TAVOLIN_WITH_SAMPLE_SITE)
  if(NOT EXISTS ${TAVOLIN_HTTPLIB_SOURCE_DIR}/httplib.h)
    message(FATAL_ERROR "cpp-httplib's full header is not in ${TAVOLIN_HTTPLIB_SOURCE_DIR} "
                        "(scripts/windows.sh fetches it). tavolin-demo, the tests and the "
                        "benchmarks need it; for tavolin.exe alone configure with "
                        "-DTAVOLIN_BUILD_TESTS=OFF -DTAVOLIN_BUILD_BENCH=OFF -DTAVOLIN_BUILD_DEMO=OFF")
  endif()
  add_library(Tavolin::httplib INTERFACE IMPORTED)
  set_target_properties(Tavolin::httplib PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${TAVOLIN_HTTPLIB_SOURCE_DIR}
    INTERFACE_LINK_LIBRARIES "ws2_32;Threads::Threads")
endif()

# The runner of the Windows programs under Wine, CROSSCOMPILING_EMULATOR of the tests.
set(TAVOLIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(TAVOLIN_WINE_PREFIX_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh)
set(TAVOLIN_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${TAVOLIN_WINE_RUN} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
