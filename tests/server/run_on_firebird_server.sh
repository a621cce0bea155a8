#!/usr/bin/env bash
# Runs a test program (given as argument) against a Firebird server instead of the embedded
# engine. The server runs with a configuration, security database and lock folder of its own,
# on a free loopback port, and needs nothing of root's: Firebird's own guardian (fbguard) locks
# a file in a folder fixed when it was built (/run/firebird3.0), which only root and the
# firebird group may write, so this script guards the server itself. Like fbguard it starts
# the server again whenever it ends: a test may kill it by the id in ZZ_FB_PIDFILE, which names
# the server now running. At the end the guard and its server are stopped by their process
# ids, whatever happens (the server leaves our process group and session at start).
set -euo pipefail
suite=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zz-fbserver.XXXXXX")
guard=
# A generous bound for the server to listen and to stop, on a loaded machine.
bound_tenths=600

running_server() { cat "$work/firebird.pid" 2>/dev/null || true; }

stop_server() {
  [ -n "$guard" ] || return 0
  # The guard starts no server once the stop file exists and ends with the server it waits
  # for. The server it started last may not be published yet: each new id gets its TERM.
  : >"$work/stop"
  local server signalled=
  for _ in $(seq "$bound_tenths"); do
    kill -0 "$guard" 2>/dev/null || return 0
    server=$(running_server)
    if [ -n "$server" ] && [ "$server" != "$signalled" ]; then
      kill -TERM "$server" 2>/dev/null || true
      signalled=$server
    fi
    sleep 0.1
  done
  # TERM to the server is sometimes ignored.
  kill -KILL "$(running_server)" "$guard" 2>/dev/null || true
}
trap 'stop_server; rm -rf "$work"' EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts the server again each time it ends until the stop file exists, and publishes its id
# in one step (a reader never sees a half-written file). What the server writes goes to a
# file, shown when it does not start.
guard_server() {
  while [ ! -e "$work/stop" ]; do
    /usr/sbin/firebird </dev/null >>"$work/firebird.out" 2>&1 &
    echo $! >"$work/firebird.pid.new"
    mv -f "$work/firebird.pid.new" "$work/firebird.pid"
    wait $! 2>/dev/null || true
  done
}
port=$(free_port)
mkdir -p "$work/root" "$work/lock"
cat >"$work/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $work/root/security3.fdb
IpcName = zz_fbserver_$$
CONF
export FIREBIRD="$work/root" FIREBIRD_LOCK="$work/lock"
# A security database of our own, so the SYSDBA password is known whatever the machine's is.
isql-fb -q >/dev/null <<SQL
create database '$work/root/security3.fdb' user 'SYSDBA';
create user SYSDBA password 'masterkey' using plugin Srp;
commit;
SQL
guard_server &
guard=$!
listening=
for _ in $(seq "$bound_tenths"); do
  if [ -s "$work/firebird.pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    listening=yes
    break
  fi
  sleep 0.1
done
if [ -z "$listening" ]; then
  echo "the Firebird server does not listen on 127.0.0.1:$port:" >&2
  cat "$work/firebird.out" >&2 2>/dev/null || true
  exit 1
fi
unset FIREBIRD FIREBIRD_LOCK

echo "Firebird server on 127.0.0.1:$port (server $(cat "$work/firebird.pid"), guard $guard)"
ZZ_FB_SERVER="127.0.0.1/$port" ZZ_FB_PASSWORD=masterkey ZZ_FB_PIDFILE="$work/firebird.pid" "$suite"
