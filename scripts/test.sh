#!/usr/bin/env bash
# Installs what is needed, checks that every C++ file is formatted as .clang-format says, builds
# everything with AddressSanitizer and UndefinedBehaviorSanitizer (a warning fails the build), and
# runs every test with CTest and each fuzz target for a short while; then the Windows build,
# cross-compiled, with its tests under Wine (scripts/windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --with-windows

bash scripts/check-format.sh

# No tavolin-demo here: no Linux test runs it (the Windows build, which checks its imports, has it).
# Line tables only (-g1): the sanitizers' reports name the function, file and line with them, and
# full debug information cost compile and link time that nothing here uses (for a debugger,
# configure a tree of your own).
# A unity build: the sources of each library share one compilation of the headers they include
# (Qt's above all); the test programs are compiled file by file (tests/CMakeLists.txt).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVOLIN_SANITIZE=ON \
      -DTAVOLIN_BUILD_TESTS=ON -DTAVOLIN_WERROR=ON -DTAVOLIN_BUILD_DEMO=OFF \
      -DTAVOLIN_LINKER=lld -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
      -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build/test -j2

# The Windows build runs meanwhile at the lowest priority: the Linux tests mostly wait (on
# loopback servers, timers and child programs), and the build takes the processor time they leave,
# without slowing them or the fuzz runs, which have it first. Its output is shown when it is done.
windows_log=build/windows-build.log
mkdir -p build
# A process group of its own, so that a failure here ends the whole build with the script.
TAVOLIN_APT_UPDATED=1 setsid nice -n 19 bash scripts/windows.sh --build-only >"$windows_log" 2>&1 &
windows_build=$!
trap 'kill -- -"$windows_build" 2>/dev/null || true' EXIT

ctest --test-dir build/test -j2 --output-on-failure
bash scripts/fuzz.sh 10

echo "Windows build (output in $windows_log):"
if ! wait "$windows_build"; then
  cat "$windows_log"
  echo "The Windows build failed" >&2
  exit 1
fi
trap - EXIT
cat "$windows_log"

TAVOLIN_APT_UPDATED=1 bash scripts/windows.sh
