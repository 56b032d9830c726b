#!/usr/bin/env bash
# What the build machine prepares for the Windows export tests under Wine, which a Windows process
# cannot make there: symbolic links (Wine's CreateSymbolicLinkW makes none, yet it follows the
# machine's links) and a small disk that fills up (a 64 KiB tmpfs, mounted when run as root).
# Also empties the folder into which those tests hand their workbooks over to xlrd.
#
#   host_fixture.sh setup FOLDER HANDOVER_FOLDER
#   host_fixture.sh cleanup FOLDER
set -euo pipefail
action=$1 folder=$2

unmount() {
  if mountpoint -q "$folder/disk" 2>/dev/null; then
    umount "$folder/disk" 2>/dev/null || umount -l "$folder/disk"
  fi
}

case $action in
setup)
  handover=$3
  unmount
  rm -rf "$folder" "$handover"
  mkdir -p "$folder" "$handover"
  links=$folder/links
  old() { printf old >"$1"; }
  mkdir -p "$links"/{beside,absolute/data,chain/a,chain/b,readonly,loop,folder/sub}
  old "$links/beside/real.xls"
  ln -s real.xls "$links/beside/link.xls"
  old "$links/absolute/data/real.xls"
  ln -s "$links/absolute/data/real.xls" "$links/absolute/link.xls"
  ln -s ../b/second.xls "$links/chain/a/first.xls"
  ln -s real.xls "$links/chain/b/second.xls"
  old "$links/chain/b/real.xls"
  old "$links/readonly/表.xls"
  chmod 0444 "$links/readonly/表.xls"
  ln -s 表.xls "$links/readonly/link.xls"
  ln -s x.xls "$links/loop/x.xls"
  ln -s sub "$links/folder/x.xls"
  if [[ $(id -u) -eq 0 ]]; then
    mkdir "$folder/disk"
    mount -t tmpfs -o size=64k,mode=0755 tmpfs "$folder/disk" || rmdir "$folder/disk"
  fi
  ;;
cleanup)
  unmount
  rm -rf "$folder"
  ;;
*)
  echo "usage: $0 setup FOLDER HANDOVER_FOLDER | cleanup FOLDER" >&2
  exit 2
  ;;
esac
