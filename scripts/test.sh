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
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVOLIN_SANITIZE=ON \
      -DTAVOLIN_BUILD_TESTS=ON -DTAVOLIN_WERROR=ON -DTAVOLIN_BUILD_DEMO=OFF \
      -DTAVOLIN_LINKER=lld >/dev/null
cmake --build build/test -j2

ctest --test-dir build/test -j2 --output-on-failure
bash scripts/fuzz.sh 10

TAVOLIN_APT_UPDATED=1 bash scripts/windows.sh
