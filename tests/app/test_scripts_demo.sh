#!/usr/bin/env bash
# The demo scripts, run for real from a copy of the scripts folder in which the programs they
# build and start are stand-ins (the real ones need a display, port 7002 and a build): a
# second scripts/demo while one is open is refused and leaves its database alone, and the
# program starts with the user's umask, Param.cfg alone kept for its owner.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'touch "$tmp/fechar"; wait 2>/dev/null || true; rm -rf "$tmp"' EXIT
falhas=0
falha() {
  echo "FAILED: $*" >&2
  falhas=$((falhas + 1))
}
# Waits for a file to appear, at most a minute.
espera() {
  for _ in $(seq 600); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
executavel() {
  mkdir -p "$(dirname "$1")"
  cat >"$1"
  chmod +x "$1"
}

# ---- a demo open refuses another ----
top=$tmp/top
mkdir -p "$top/scripts" "$tmp/bin"
cp "$src/scripts/demo" "$top/scripts/demo"
printf '#!/bin/sh\n' | executavel "$top/scripts/install-deps"
printf '#!/bin/sh\n' | executavel "$tmp/bin/cmake"
executavel "$top/build/dev/server/zarazorede-demodb" <<'SH'
#!/bin/sh
# A database of its own each time it is made.
date +%s%N >"$1"
SH
executavel "$top/build/dev/server/zarazorede-server" <<'SH'
#!/bin/sh
echo listening
exec sleep 600
SH
executavel "$top/scripts/demo-app" <<SH
#!/bin/sh
touch "$tmp/aberto"
for _ in \$(seq 600); do [ -e "$tmp/fechar" ] && exit 0; sleep 0.1; done
SH
export PATH="$tmp/bin:$PATH" ZZ_DEMO_DIR=$tmp/demo
"$top/scripts/demo" >"$tmp/primeiro.log" 2>&1 &
primeiro=$!
espera "$tmp/aberto" || falha "the first demo did not open"
base=$(cat "$tmp/demo/demo.fdb")
if "$top/scripts/demo" >"$tmp/segundo.log" 2>&1; then
  falha "a second demo ran while the first was open"
fi
grep -q "a demo is already running on $tmp/demo/demo.fdb" "$tmp/segundo.log" ||
  falha "the refusal does not say why: $(cat "$tmp/segundo.log")"
[ "$(cat "$tmp/demo/demo.fdb")" = "$base" ] || falha "the open demo's database was replaced"
touch "$tmp/fechar"
wait "$primeiro" || falha "the first demo did not end cleanly: $(cat "$tmp/primeiro.log")"
# Once the first demo and its server are gone, a new one starts.
flock -w 60 "$tmp/demo/demo.lock" true || falha "the lock outlived the demo"
"$top/scripts/demo" >"$tmp/terceiro.log" 2>&1 || falha "a demo after the first was refused"
[ "$(cat "$tmp/demo/demo.fdb")" != "$base" ] || falha "the new demo kept the old database"

# ---- the program keeps the user's umask ----
top=$tmp/app-top
mkdir -p "$top/scripts"
cp "$src/scripts/demo-app" "$top/scripts/demo-app"
executavel "$top/build/dev/app/main/Zarazorede" <<'SH'
#!/bin/sh
umask >umask.txt
stat -c %a Param.cfg >param.txt
SH
(
  umask 022
  ZZ_DEMO_APP_DIR=$tmp/app QT_QPA_PLATFORM=offscreen \
    "$top/scripts/demo-app" 127.0.0.1 7002 "|$tmp/demo.fdb" "" "" >/dev/null
)
[ "$(cat "$tmp/app/umask.txt")" = 0022 ] ||
  falha "the program runs with umask $(cat "$tmp/app/umask.txt"), not the user's 0022"
[ "$(cat "$tmp/app/param.txt")" = 600 ] ||
  falha "Param.cfg is $(cat "$tmp/app/param.txt"), not 600"

if [ "$falhas" -eq 0 ]; then
  echo "demo scripts: 1 passed, 0 failed"
else
  echo "demo scripts: 0 passed, 1 failed"
  exit 1
fi
