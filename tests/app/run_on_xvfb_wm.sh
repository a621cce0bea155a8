#!/usr/bin/env bash
# Runs a widget test program (the arguments) on a virtual X display of its own with a window
# manager (openbox) placing its windows, as on a desktop: where a window opens is then the
# window manager's choice unless the program asks for a place. Xvfb picks a free display
# (-displayfd); both are stopped by their process ids.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/zz-xvfb-wm.XXXXXX")
xvfb=
wm=
stop() {
  for p in $wm $xvfb; do
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT
command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 1; }
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 60 display <"$work/display"; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
# openbox with its defaults; --startup runs once it manages the screen, and says so.
mkfifo "$work/wm"
openbox --sm-disable --startup "sh -c 'echo ready > $work/wm'" >"$work/wm.log" 2>&1 &
wm=$!
if ! read -r -t 60 ready <"$work/wm"; then
  echo "openbox did not start:" >&2
  cat "$work/wm.log" >&2
  exit 1
fi
echo "Xvfb on :$display (process $xvfb), openbox (process $wm)"
"$@"
