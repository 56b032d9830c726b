#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in, once, and prints its path.
#
#   wine-prefix.sh BASE [DPI]
#
# BASE is made with wineboot, Wine's own fonts (Marlett draws the window frames) and the settings of
# wine-prefix.reg beside this script. A DPI other than 96 gets a prefix of its own, BASE-dpi<DPI>: a
# copy of BASE (hard links, so it costs seconds and no space) with LogPixels set, so that tests at
# another DPI can run at the same time as the others. Quick when the prefix is there already; a
# prefix made by another Wine or from other settings is made anew. Needs DISPLAY (an X server).
set -euo pipefail

base=${1:?usage: wine-prefix.sh BASE [DPI]}
dpi=${2:-96}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
settings=$here/wine-prefix.reg
wine_fonts=/usr/share/wine/fonts
wineserver=/usr/lib/wine/wineserver

if ! [[ $dpi =~ ^[1-9][0-9]*$ ]]; then
  echo "wine-prefix.sh: DPI must be a number, not \"$dpi\"" >&2
  exit 2
fi
base=$(realpath -m "$base")
prefix=$base
((dpi == 96)) || prefix=$base-dpi$dpi

unset WINEARCH WINESERVER
# Wine in the new prefix, quiet, with no offer to download Mono or Gecko.
in_prefix() {
  WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8 "$@"
}

# What the prefix is made from: when any of it changes, the prefix is made anew.
key="$(WINEDEBUG=-all wine --version 2>/dev/null) $(sha1sum "$settings" "${BASH_SOURCE[0]}" | cut -c1-12 | tr '\n' ' ')dpi=$dpi"
stamp=$prefix/.tavolin-prefix

ready() { [[ -f $stamp && $(cat "$stamp") == "$key" ]]; }

if ready; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if ready; then # made by another run while this one waited
  echo "$prefix"
  exit 0
fi

log=$prefix.log
: >"$log"
fail() {
  echo "wine-prefix.sh: $1 (log: $log)" >&2
  tail -20 "$log" >&2
  exit 1
}
[[ -n ${DISPLAY:-} ]] || fail "making a Wine prefix needs an X server: DISPLAY is not set"

# A server left running on an old prefix would write its registry back into the new one.
in_prefix "$wineserver" -k >/dev/null 2>&1 || true
rm -rf "$prefix"

if ((dpi == 96)); then
  [[ -d $wine_fonts ]] || fail "$wine_fonts is missing (Debian package fonts-wine)"
  in_prefix wine wineboot --init </dev/null >>"$log" 2>&1 ||
    fail "wineboot could not make $prefix"
  # Debian's Wine does not load the fonts of its data folder; Windows has them in its Fonts folder.
  ln -sf "$wine_fonts"/* "$prefix/drive_c/windows/Fonts/"
  # reg.exe reads a .reg file in UTF-16 with its byte order mark, so the Chinese names survive.
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$settings"; } >"$prefix/drive_c/tavolin-prefix.reg"
  in_prefix wine reg import 'C:\tavolin-prefix.reg' </dev/null >>"$log" 2>&1 ||
    fail "the settings could not be imported"
  rm -f "$prefix/drive_c/tavolin-prefix.reg"
else
  source_prefix=$(bash "${BASH_SOURCE[0]}" "$base" 96)
  cp -al "$source_prefix" "$prefix"
  rm -f "$prefix/.tavolin-prefix"
  # Files that Wine rewrites in place are copied, so that the two prefixes stay apart.
  for f in "$prefix"/*.reg "$prefix"/drive_c/windows/*.ini; do
    if [[ -f $f ]]; then
      cp --remove-destination "$source_prefix/${f#"$prefix"/}" "$f"
    fi
  done
  in_prefix wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f </dev/null >>"$log" 2>&1 || fail "LogPixels could not be set"
fi
# The registry reaches the disk when the prefix's server ends.
in_prefix "$wineserver" -w
echo "$key" >"$stamp"
echo "$prefix"
