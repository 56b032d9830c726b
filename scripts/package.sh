#!/usr/bin/env bash
# Builds the program for one school in Release and packs it for the people who use it:
#
#   bash scripts/package.sh deb [SITE-ADDRESS]       build/package/tavolin_<version>_<arch>.deb
#   bash scripts/package.sh windows [SITE-ADDRESS]   build/windows-release/tavolin-<version>-win64.zip
#                                                    (and build/windows-release/app/tavolin.exe)
#
# SITE-ADDRESS is the scheme and host of the school's timetable site, without a trailing slash
# (TAVOLIN_SITE_BASE_ADDRESS); without it the tree keeps the address it was built with before
# (at first the default). The first run installs Debian packages (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

kind=${1:-}
site=${2:-}
site_option=()
if [[ -n $site ]]; then
  if ! [[ $site =~ ^https?://[^/[:space:]]+$ ]]; then
    echo "The site address is a scheme and a host without a trailing slash," \
         "for example http://jwc.example-school.edu.cn (given: $site)" >&2
    exit 2
  fi
  site_option=(-DTAVOLIN_SITE_BASE_ADDRESS="$site")
fi

case $kind in
  deb)
    build=build/package
    bash scripts/install-deps.sh
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOLIN_SANITIZE=OFF \
          -DTAVOLIN_BUILD_TESTS=OFF -DTAVOLIN_BUILD_BENCH=OFF -DTAVOLIN_BUILD_DEMO=OFF \
          "${site_option[@]}" >/dev/null
    ;;
  windows)
    build=build/windows-release
    # The cross compiler (the program alone needs none of the sources the tests' build fetches).
    bash scripts/windows.sh --install-only
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DTAVOLIN_SANITIZE=OFF -DTAVOLIN_BUILD_TESTS=OFF \
          -DTAVOLIN_BUILD_BENCH=OFF -DTAVOLIN_BUILD_DEMO=OFF "${site_option[@]}" >/dev/null
    ;;
  *)
    echo "usage: $0 deb|windows [SITE-ADDRESS]" >&2
    exit 2
    ;;
esac

cmake --build "$build" -j2 --target tavolin
rm -f "$build"/tavolin_*.deb "$build"/tavolin-*-win64.zip
(cd "$build" && cpack >/dev/null)
made=$(find "$root/$build" -maxdepth 1 \( -name 'tavolin_*.deb' -o -name 'tavolin-*-win64.zip' \))
if [[ -z $made ]]; then
  echo "cpack made no package in $build" >&2
  exit 1
fi
echo "$made"
echo "site: $(sed -n 's/^TAVOLIN_SITE_BASE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")"
