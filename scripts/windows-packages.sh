# What the Windows build and its tests need from Debian, for scripts/windows.sh and for the test
# command's one round of installing (scripts/install-deps.sh). Sourced, not run.

windows_packages=(
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 fonts-wine
  xvfb xauth fonts-noto-cjk locales
  cmake ninja-build googletest dpkg-dev
  lld  # links the test build (cmake/mingw-lld/collect2)
  python3-xlrd  # the build machine reads the workbooks that the Windows tests write
)

# The sources Debian ships only as source packages come through a deb-src entry of our own.
deb_src_list=/etc/apt/sources.list.d/tavolin-deb-src.sources

# Writes the deb-src entry, on the same mirror as the binary packages so that a mirror set up for
# this machine is kept. An apt-get update must follow.
write_deb_src_entry() {
  local mirror
  mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)[[:space:]]*$/\1/p' \
             /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
  if [[ -z $mirror && -f /etc/apt/sources.list ]]; then
    mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list)
  fi
  mirror=${mirror:-http://deb.debian.org/debian}
  cat >"$deb_src_list" <<END
Types: deb-src
URIs: ${mirror%/}
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
END
}
