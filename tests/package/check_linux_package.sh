#!/usr/bin/env bash
# What `cmake --install` and the .deb of a Linux build hold, without touching the system:
#
#   check_linux_package.sh install BUILD_DIR   the install tree, staged under a temporary DESTDIR
#   check_linux_package.sh deb BUILD_DIR SITE  the .deb that cpack makes (control fields, files)
#
# Both hold exactly the program, its menu entry and its icon; the menu entry is valid and names
# the installed program and icon; the icon renders.
set -euo pipefail
mode=$1 build=$2 site=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expected_files="usr/bin/tavolin
usr/share/applications/tavolin.desktop
usr/share/icons/hicolor/scalable/apps/tavolin.svg"

case $mode in
  install)
    DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
    root=$work/root
    ;;
  deb)
    cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    debs=("$work"/out/*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
    deb=${debs[0]}
    [[ $(basename "$deb") == tavolin_1.1.1.0_*.deb ]] || fail "file name $(basename "$deb")"
    field() { dpkg-deb --field "$deb" "$1"; }
    [[ $(field Package) == tavolin ]] || fail "Package: $(field Package)"
    # All four parts of the program's version: CPack's default keeps three.
    [[ $(field Version) == 1.1.1.0 ]] || fail "Version: $(field Version)"
    [[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture"
    [[ $(field Section) == education && $(field Priority) == optional ]] ||
      fail "Section/Priority: $(field Section)/$(field Priority)"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
    description=$(field Description)
    grep -qF "$site" <<<"$description" || fail "the description names no site ($site)"
    # No description line longer than dpkg and apt show.
    if awk 'length > 80 { bad = 1 } END { exit !bad }' <<<"$description"; then
      fail "a description line is longer than 80 characters"
    fi
    # Dependencies computed from the linked libraries.
    names=$(field Depends | tr ',|' '\n\n' | awk 'NF { print $1 }')
    for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libcurl4; do
      grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed: $(field Depends)"
    done
    dpkg-deb --extract "$deb" "$work/root"
    root=$work/root
    [[ $(stat -c %a "$root/usr/bin/tavolin") == 755 ]] || fail "usr/bin/tavolin is not mode 755"
    # Stripped, as Debian ships programs.
    if file "$root/usr/bin/tavolin" | grep -q "not stripped"; then fail "tavolin is not stripped"; fi
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac

files=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[[ $files == "$expected_files" ]] ||
  fail "the files are"$'\n'"$files"$'\n'"expected"$'\n'"$expected_files"
[[ -x $root/usr/bin/tavolin ]] || fail "usr/bin/tavolin is not executable"
file "$root/usr/bin/tavolin" | grep -q "ELF" || fail "usr/bin/tavolin is no ELF program"

desktop=$root/usr/share/applications/tavolin.desktop
# Errors and warnings fail; hints (two main categories) do not.
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
if grep -E ": (error|warning):" <<<"$validation"; then fail "desktop-file-validate: $validation"; fi
value() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(value Type) == Application && $(value Terminal) == false ]] || fail "Type/Terminal"
[[ $(value Name) == Tavolin && -n $(value 'Name\[zh_CN\]') ]] || fail "Name, Name[zh_CN]"
[[ -n $(value Comment) && -n $(value 'Comment\[zh_CN\]') ]] || fail "Comment, Comment[zh_CN]"
exec_program=$(value Exec | awk '{ print $1 }')
[[ -x $root/usr/bin/$exec_program ]] || fail "Exec names $exec_program, not the installed program"
icon=$root/usr/share/icons/hicolor/scalable/apps/$(value Icon).svg
[[ -f $icon ]] || fail "Icon names $(value Icon), which is not installed"
rsvg-convert --width 48 --height 48 "$icon" -o "$work/icon.png" || fail "the icon does not render"
[[ $(head -c 8 "$work/icon.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "the icon rendered to no PNG"
echo "$mode: $(tr '\n' ' ' <<<"$files")"
