#!/usr/bin/env bash
# Runs the tests of a widget test program (the arguments) on a virtual X display of its own,
# 1920x1080 in 24 bits, through Qt's xcb platform as on a desktop, instead of offscreen: each
# test in a process of its own, as ctest runs them. Xvfb chooses a free display itself
# (-displayfd), so programs started at once do not race for one; it is stopped by its process
# id.
# A test that has not ended after ZZ_XVFB_TEST_SECONDS (default 300) fails as hung: it gets
# TERM, then, ZZ_XVFB_KILL_SECONDS later (default 10), KILL, with every process it started.
# With --window-manager first, a window manager (openbox, with its defaults) places the windows
# as on a desktop: where a window opens is then its choice unless the program asks for a place.
set -euo pipefail
limit=${ZZ_XVFB_TEST_SECONDS:-300}
grace=${ZZ_XVFB_KILL_SECONDS:-10}
with_wm=false
if [ "${1:-}" = --window-manager ]; then
  with_wm=true
  shift
  command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 1; }
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zz-xvfb.XXXXXX")
xvfb=
wm=
stop_display() {
  for p in $wm $xvfb; do
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_display EXIT
# Waits up to a minute for the line a starting program writes to its fifo once it is ready,
# and fails with the program's log when none comes.
ready_line() {
  local fifo=$1 name=$2
  if ! read -r -t 60 "${3:-REPLY}" <"$work/$fifo"; then
    echo "$name did not start:" >&2
    cat "$work/$fifo.log" >&2
    exit 1
  fi
}
mkfifo "$work/display"
# Xvfb writes the display's number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/display.log" &
xvfb=$!
ready_line display Xvfb display
echo "Xvfb on :$display (process $xvfb)"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
if $with_wm; then
  # --startup runs once openbox manages the screen, and says so.
  mkfifo "$work/wm"
  openbox --sm-disable --startup "sh -c 'echo ready > $work/wm'" >"$work/wm.log" 2>&1 &
  wm=$!
  ready_line wm openbox
  echo "openbox (process $wm)"
fi
# No session bus: without an address, libdbus forks to start one for the display (Qt asks for
# the bus on xcb), and under the sanitizers that child hangs on the allocator's lock before it
# can run anything. An address where no bus listens fails at once, as on a machine without a
# session.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

# timeout puts the test in a process group of its own, which it signals whole: a child the
# test left behind neither survives it nor keeps its output open. It runs in the background,
# so that TERM or Ctrl+C to this script reaches timeout, which passes it on to that group.
running=
bounded() {
  local rc=0
  timeout --kill-after="$grace" "$limit" "$@" &
  running=$!
  wait "$running" 2>/dev/null || rc=$?
  running=
  return "$rc"
}
stop_running() { [ -z "$running" ] || kill -TERM "$running" 2>/dev/null || true; }
trap 'stop_running; exit 143' TERM
trap 'stop_running; exit 130' INT

# "Suite." lines, then "  Test" lines (a parameterised one followed by "# GetParam() = ...").
# Listed in this shell, so that a TERM to the script reaches the listing too.
bounded "$@" --gtest_list_tests >"$work/list" || true
mapfile -t tests < <(awk '/^[^ ]/ { suite = $1; next } { print suite $1 }' "$work/list")
[ "${#tests[@]}" -gt 0 ] || { echo "no tests listed" >&2; exit 1; }
failed=()
for t in "${tests[@]}"; do
  rc=0
  bounded "$@" --gtest_filter="$t" || rc=$?
  case $rc in
    0) ;;
    124 | 137) failed+=("$t (hung: ended after $limit s)") ;;
    *) failed+=("$t") ;;
  esac
done
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAILED on xcb: %s\n' "${failed[@]}" >&2
  exit 1
fi
