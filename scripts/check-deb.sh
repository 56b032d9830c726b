#!/usr/bin/env bash
# Builds the .deb of Tavolin in a Release tree (build/package), installs it on this machine with
# apt-get, starts the installed program as its menu entry does, on a private virtual X server, as
# an ordinary user, waits for its main window, closes that window as a window manager's close box
# does and expects exit code 0; then removes the package again. Run as root.
#
#   bash scripts/check-deb.sh [SITE-ADDRESS]    (the package for that site; see scripts/package.sh)
#
# It changes the system (the package is installed and removed, and with it the files it owns), so
# it is a command of its own and not part of scripts/test.sh; it refuses to run while a tavolin
# package is installed, which it would otherwise replace and remove.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package

if [[ $(id -u) -ne 0 ]]; then
  echo "check-deb.sh installs a package: run it as root." >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' tavolin 2>/dev/null | grep -q "installed"; then
  echo "A tavolin package is installed already; this check would replace and then remove it." >&2
  echo "Remove it first (apt-get remove tavolin) and run the check again." >&2
  exit 1
fi

bash scripts/package.sh deb "$@"
deb=$(find "$PWD/$build" -maxdepth 1 -name 'tavolin_*.deb' | head -1)
[[ -n $deb ]] || { echo "no .deb in $build" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Section Priority Depends Recommends

fail() {
  echo "check-deb.sh: $*" >&2
  exit 1
}

# ---- What the package holds and needs ------------------------------------------------------------
depends=$(dpkg-deb --field "$deb" Depends)
# The package names alone, one a line (alternatives and versions dropped).
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF { print $1 }')
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libstdc++6 libc6; do
  grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for file in ./usr/bin/tavolin ./usr/share/applications/tavolin.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tavolin.svg; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done
if grep -q "tavolin-demo" <<<"$contents"; then fail "the package holds tavolin-demo"; fi

# ---- Installed, started, closed, removed --------------------------------------------------------
xvfb_pid=
program_pid=
home=
installed=0
clean_up() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  [[ -n $home ]] && rm -rf "$home"
  if ((installed)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tavolin >/dev/null || true
  fi
}
trap clean_up EXIT

export DEBIAN_FRONTEND=noninteractive
installed=1
apt-get install -y -qq "$deb" >/dev/null
dpkg-query -W -f='${Status}\n' tavolin | grep -q "install ok installed" || fail "not installed"
desktop-file-validate /usr/share/applications/tavolin.desktop

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
display=:$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"
[[ $display != ":" ]] || fail "Xvfb did not start"

# The menu entry's command line, run by an ordinary user from the home folder, as a desktop does.
command_line=$(sed -n 's/^Exec=//p' /usr/share/applications/tavolin.desktop)
user=nobody
home=$(mktemp -d)
chown "$user" "$home"
log=$(mktemp)
(cd "$home" && exec setpriv --reuid="$user" --regid=nogroup --clear-groups \
   env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER="$user" DISPLAY="$display" \
   LANG=zh_CN.UTF-8 $command_line) >"$log" 2>&1 &
program_pid=$!

# Waits for the main window, tells what it shows, checks that the program's current folder (where
# the save dialog opens) is the user's home and not /usr/bin, then asks the window to close
# (WM_DELETE_WINDOW, what a window manager sends for the close box).
DISPLAY=$display /usr/bin/python3 - "$program_pid" "$home" <<'PY' ||
import os, sys, time
from Xlib import X, display as xdisplay, protocol

pid = int(sys.argv[1])
home = sys.argv[2]
d = xdisplay.Display()
root = d.screen().root
wm_protocols = d.intern_atom("WM_PROTOCOLS")
wm_delete = d.intern_atom("WM_DELETE_WINDOW")
net_wm_name = d.intern_atom("_NET_WM_NAME")
net_wm_pid = d.intern_atom("_NET_WM_PID")
utf8 = d.intern_atom("UTF8_STRING")

def main_window():
    for w in root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            name = w.get_full_property(net_wm_name, utf8)
            owner = w.get_full_property(net_wm_pid, X.AnyPropertyType)
        except Exception:
            continue
        if name and name.value == b"Tavolin" and owner and owner.value[0] == pid:
            return w
    return None

deadline = time.monotonic() + 20
window = None
while window is None and time.monotonic() < deadline:
    window = main_window()
    if window is None:
        time.sleep(0.1)
if window is None:
    print("main window: none within 20 s", file=sys.stderr)
    sys.exit(1)
time.sleep(1.0)  # shown for a moment: a crash right after showing would end the process here
geometry = window.get_geometry()
print(f"main window: \"Tavolin\", {geometry.width} x {geometry.height}, "
      f"class {window.get_wm_class()}")
folder = os.readlink(f"/proc/{pid}/cwd")
print(f"current folder: {folder}")
if folder != home:
    print(f"the save dialog would open in {folder}, not in the home folder {home}",
          file=sys.stderr)
    sys.exit(1)
event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                     data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
window.send_event(event)
d.flush()
PY
  { cat "$log" >&2; fail "the installed program's main window (see above)"; }

status=0
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  cat "$log" >&2
  fail "the program did not end within 10 s of its main window's close"
fi
wait "$program_pid" || status=$?
program_pid=
[[ -s $log ]] && { echo "program output:"; cat "$log"; }
((status == 0)) || fail "exit code $status after the main window's close (expected 0)"
echo "installed tavolin: started as $user, main window shown, closed with exit code 0"

apt-get remove -y -qq tavolin >/dev/null
installed=0
[[ ! -e /usr/bin/tavolin ]] || fail "/usr/bin/tavolin is still there after the removal"
echo "check-deb: the package builds, installs, starts, ends with 0 and is removed"
