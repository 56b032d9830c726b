#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavolin need. Quick when
# everything is there already: apt runs only for missing packages.
#
#   bash scripts/install-deps.sh [--with-windows]
#
# --with-windows adds what the Windows build and its tests need (scripts/windows.sh) and the deb-src
# entry its source packages come from, in the same round: one apt-get update for the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-packages.sh
with_windows=0
[[ ${1:-} == --with-windows ]] && with_windows=1

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-xlrd gnumeric
  clang libclang-rt-14-dev clang-format
  fonts-noto-cjk xvfb xauth
  dpkg-dev file desktop-file-utils librsvg2-bin python3-xlib
)

not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
missing_windows=()
new_source=0
if ((with_windows)); then
  mapfile -t missing_windows < <(not_installed "${windows_packages[@]}")
  [[ -f $deb_src_list ]] || new_source=1
fi

if ((${#missing[@]} || ${#missing_windows[@]} || new_source)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]} ${missing_windows[*]}" >&2
    echo "Run this script as root (or install them with apt-get) and try again." >&2
    exit 1
  fi
  ((new_source)) && write_deb_src_entry
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ((${#missing_windows[@]})); then
    echo "Installing: ${missing_windows[*]}"
    apt-get install -y -qq --no-install-recommends "${missing_windows[@]}" >/dev/null
  fi
fi
