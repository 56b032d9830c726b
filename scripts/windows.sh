#!/usr/bin/env bash
# Cross-compiles Tavolin for 64-bit Windows with mingw-w64 into build/windows and runs its tests
# under Wine on a private virtual X server.
#
#   bash scripts/windows.sh [CTEST OPTIONS...]      (for example -R WineWindows)
#   bash scripts/windows.sh --install-only          (packages and sources only, no build)
#   bash scripts/windows.sh --build-only            (packages, sources and the build, no tests)
#
# The first run installs Debian packages (as root), fetches the source packages the Windows build
# needs (the full cpp-httplib header and Google Benchmark) into build/windows/src, and creates the
# Wine prefix of the tests; later runs only rebuild and test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build/windows
sources=$build/src

source scripts/windows-packages.sh
packages=("${windows_packages[@]}")
# Source packages, unpacked under $sources/<name> (a link to the versioned folder).
source_packages=(cpp-httplib benchmark)
install_only=0
build_only=0
if [[ ${1:-} == --install-only ]]; then
  install_only=1
  shift
elif [[ ${1:-} == --build-only ]]; then
  build_only=1
  shift
fi

as_root() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "$1: run this script as root once (later runs need no root)." >&2
    exit 1
  fi
}

# ---- Debian packages ---------------------------------------------------------------------------
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
need_sources=()
for s in "${source_packages[@]}"; do
  [[ -f $sources/$s/.unpacked ]] || need_sources+=("$s")
done

# The test command has run apt-get update for this round already (scripts/install-deps.sh).
updated=${TAVOLIN_APT_UPDATED:-0}
apt_update() {
  if ((!updated)); then
    apt-get update -qq
    updated=1
  fi
}

if ((${#need_sources[@]})) && [[ ! -f $deb_src_list ]]; then
  as_root "The deb-src entry is missing"
  write_deb_src_entry
  updated=0
fi

if ((${#missing[@]})); then
  as_root "Missing packages: ${missing[*]}"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_update
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# zh_CN.UTF-8 gives Wine's processes the ANSI code page 936 of a Chinese Windows; en_US.UTF-8 1252.
missing_locales=()
for l in zh_CN.UTF-8 en_US.UTF-8; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || missing_locales+=("$l")
done
if ((${#missing_locales[@]})); then
  as_root "Missing locales: ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
fi

# ---- Source packages ---------------------------------------------------------------------------
if ((${#need_sources[@]})); then
  apt_update
  mkdir -p "$sources"
  for s in "${need_sources[@]}"; do
    rm -rf "${sources:?}/$s" "$sources/$s-"*
    if ! output=$(cd "$sources" && apt-get source -qq "$s" 2>&1); then
      echo "$output" >&2
      echo "apt-get source $s failed (is the deb-src entry in $deb_src_list reachable?)" >&2
      exit 1
    fi
    unpacked=$(find "$sources" -maxdepth 1 -type d -name "$s-*" | head -1)
    [[ -n $unpacked ]] || { echo "apt-get source $s unpacked nothing" >&2; exit 1; }
    ln -sfn "$(basename "$unpacked")" "$sources/$s"
    touch "$sources/$s/.unpacked"
  done
fi

if ((install_only)); then
  exit 0
fi

# ---- Build -------------------------------------------------------------------------------------
# Debug without debug information: linking the statically linked test programs with it took a
# third of the build, and nothing here reads it (for a debugger, configure a tree of your own).
# No benchmarks: no test runs them, and they have a Release tree of their own (see the README).
# lld links the statically linked test programs in seconds, where GNU ld took a minute and more of
# processor time for the bigger ones.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
      -DTAVOLIN_SANITIZE=OFF -DTAVOLIN_BUILD_TESTS=ON -DTAVOLIN_BUILD_BENCH=OFF \
      -DTAVOLIN_LINKER=lld >/dev/null
cmake --build "$build" -j2
if ((build_only)); then
  exit 0
fi

# ---- Tests under Wine --------------------------------------------------------------------------
# A private X server for the run, and each prefix's Wine server kept up between the tests (a Wine
# process then starts in a twentieth of a second instead of two), all ended when the script ends.
xvfb_pid=
holders=()
stop_servers() {
  local prefix
  ((${#holders[@]} == 0)) || kill "${holders[@]}" 2>/dev/null || true
  for prefix in "$build"/wineprefix "$build"/wineprefix-dpi*; do
    [[ -d $prefix ]] && WINEPREFIX=$root/$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  done
  ((${#holders[@]} == 0)) || wait "${holders[@]}" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
}
trap stop_servers EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"
if [[ -z $display ]]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$display

prefix=$(bash cmake/wine-prefix.sh "$build/wineprefix")
WINEPREFIX=$prefix /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
# Wine closes a desktop a second after the last program on it has ended, and a program that
# arrives while it closes dies before its first line: one program holds the desktop of each prefix
# the tests use (96 and 144 DPI) until the servers end.
bash cmake/wine-prefix.sh "$build/wineprefix" 144 >/dev/null
for dpi in 96 144; do
  TAVOLIN_WINE_DPI=$dpi "$build/wine-run" "$build/tests/windows/hold_desktop.exe" \
    </dev/null >/dev/null 2>&1 &
  holders+=("$!")
done

ctest --test-dir "$build" -j2 --output-on-failure "$@"
